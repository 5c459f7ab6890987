/*
 * Restores length-prefixed zlib data, accepting it only at exactly the stated length.
 */
#include "platform/base/packed_bytes.h"

#include <zlib.h>

namespace platform {

std::optional<std::vector<uint8_t>> UnpackBytes(const uint8_t* packed, size_t size) {
  if (size < 4) return std::nullopt;
  const uint32_t length = packed[0] | packed[1] << 8 | packed[2] << 16 | uint32_t{packed[3]} << 24;
  std::vector<uint8_t> bytes(length);
  // Goes in as the room available and comes back as the bytes written, so a short stream shows.
  uLongf got = length;
  if (uncompress(bytes.data(), &got, packed + 4, static_cast<uLong>(size - 4)) != Z_OK ||
      got != length)
    return std::nullopt;
  return bytes;
}

}  // namespace platform
