/*
 * Copies archive bytes out of memory and turns a short read from a source into an exception.
 */
#include "engine/byte_source.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_error.h"

void ReadExactAt(ByteSource& source, uint64_t offset, void* buffer, size_t n, int code,
                 const char* what) {
  if (source.ReadAt(offset, buffer, n) != n) throw EngineError(code, what);
}

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (offset >= bytes_.size()) return 0;
  // Offset is below the size here: with 10 bytes, offset 8 gives 2.
  const size_t count = std::min<uint64_t>(n, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}
