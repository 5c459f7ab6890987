/*
 * Builds a PNG file in memory from plain RGB rows: the signature, then the IHDR, IDAT and IEND
 * chunks in the order the format demands. EncodePng lays out and compresses the pixels with zlib,
 * PutChunk frames a part with its length and checksum, and PutBig32 writes their 32-bit numbers
 * high byte first.
 */
#include "tests/e2e/driver/png_file.h"

#include <zlib.h>

#include "platform/base/error.h"

using platform::SetupError;

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The array reference admits only literals of four letters; their terminating zero stays out of
// the chunk.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers type and data but not the length, so `start` is taken after the length.
  PutBig32(out, static_cast<uint32_t>(
                    crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> rows;  // each row prefixed by filter type 0 (none)
  rows.reserve((stride + 1) * height);
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), rgb.begin() + y * stride, rgb.begin() + (y + 1) * stride);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 6) !=
      Z_OK)
    throw SetupError("cannot compress the screenshot");
  // compress2 has replaced the worst-case bound by the true size; the unused tail must not reach
  // the chunk.
  packed.resize(packedSize);

  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(),
                {8, 2, 0, 0, 0});  // depth 8, RGB, deflate, no filter set, no interlace

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}
