#pragma once
// Random access to an archive's bytes, so the ZIP reader works the same on
// a file (extraction, the ZIP component, the signature check) and on memory
// (fuzzing, tests).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/files.h"
#include "zipformat/format_error.h"

namespace zipformat {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to n bytes at offset and returns how many were read; fewer
  // than n only at the end of the source. Throws FormatError on a failed read.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
};

// Reads exactly n bytes at offset, or throws FormatError(fault, what) when
// the source ends before them.
void ReadExactAt(ByteSource& source, uint64_t offset, void* buffer, size_t n, Fault fault,
                 const char* what);

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override;

 private:
  std::string_view bytes_;
};

// A file opened for reading, shared with other readers only (see
// platform::FileReader).
class InputFile : public ByteSource {
 public:
  // Throws FormatError(kUnreadable) when the file cannot be opened.
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  uint64_t Size() const override;
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override;

 private:
  std::unique_ptr<platform::FileReader> file_;
};

}  // namespace zipformat
