/*
 * Gives archive readers one way to read at an offset, from memory or a file; a short count means
 * the end of the source, which ReadExactAt turns into an error.
 */
#include "zipformat/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/base/files.h"
#include "platform/base/format.h"

using platform::Format;

namespace zipformat {

void ReadExactAt(ByteSource& source, uint64_t offset, void* buffer, size_t n, Fault fault,
                 const char* what) {
  if (source.ReadAt(offset, buffer, n) != n) throw FormatError(fault, what);
}

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t n) {
  // Keeps the subtraction below from wrapping. In a 10-byte source, 4 bytes asked for at offset 8
  // give 2, and at offset 10 give 0.
  if (offset >= bytes_.size()) return 0;
  const size_t count = std::min<uint64_t>(n, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

InputFile::InputFile(const std::string& path) : file_(platform::FileReader::Open(path)) {
  if (!file_) throw FormatError(Fault::kUnreadable, Format("Cannot open %s", path.c_str()));
}

InputFile::~InputFile() = default;

uint64_t InputFile::Size() const { return file_->Size(); }

size_t InputFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  const std::optional<size_t> got = file_->ReadAt(offset, buffer, n);
  // No count at all means the read failed, which must not pass for the end of the file.
  if (!got) throw FormatError(Fault::kUnreadable, "Cannot read the archive");
  return *got;
}

}  // namespace zipformat
