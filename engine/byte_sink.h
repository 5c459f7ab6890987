#pragma once
// Somewhere to write bytes in order: a file being unpacked or packed, or
// memory in the tests.
#include <cstddef>

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or throws EngineError.
  virtual void Write(const void* data, size_t n) = 0;
};
