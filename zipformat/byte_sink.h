#pragma once
// Somewhere to write bytes in order: a file being unpacked or packed, or
// memory in the tests.
#include <cstddef>
#include <string>

#include "platform/base/files.h"

namespace zipformat {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or throws (a SetupError for a failed write).
  virtual void Write(const void* data, size_t n) = 0;
};

// A file being written, which stays the caller's. A failed write throws
// SetupError "Cannot write <shownAs>": shownAs is the file the user knows,
// which need not be this one (a copy written beside it, say).
class FileSink : public ByteSink {
 public:
  FileSink(platform::NewFile& file, std::string shownAs);
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const void* data, size_t n) override;

 protected:
  const std::string& shownAs() const { return shown_as_; }
  // Throws what a failed write throws; the engine gives its own error there.
  [[noreturn]] virtual void WriteFailed() const;

 private:
  platform::NewFile& file_;
  std::string shown_as_;
};

}  // namespace zipformat
