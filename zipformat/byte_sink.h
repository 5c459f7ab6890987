#pragma once
// Somewhere to write bytes in order: a file being unpacked or packed, or
// memory in the tests.
#include <cstddef>

namespace zipformat {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or throws (a SetupError for a failed write).
  virtual void Write(const void* data, size_t n) = 0;
};

}  // namespace zipformat
