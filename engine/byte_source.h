#pragma once
// Random access to an archive's bytes, so the ZIP reader works the same on
// a file (extraction, the ZIP component) and on memory (fuzzing, tests).
#include <cstddef>
#include <cstdint>
#include <string_view>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to n bytes at offset and returns how many were read; fewer
  // than n only at the end of the source. Throws EngineError on a failed read.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
};

// Reads exactly n bytes at offset, or throws EngineError(code, what) when
// the source ends before them.
void ReadExactAt(ByteSource& source, uint64_t offset, void* buffer, size_t n, int code,
                 const char* what);

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override;

 private:
  std::string_view bytes_;
};
