/*
 * Decodes a ZIP entry in steps that the caller makes in order: LocateEntryData finds the data,
 * OpenEncryption turns a password into cipher state if the entry is encrypted, and Decode streams
 * the content to a sink. Decode picks Copy or Inflate by method; both take input from ReadBlock
 * and hand output to Output for checking. The zlib state and buffers are reused between entries,
 * so a decoder serves one entry at a time.
 */
#include "engine/entry_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "engine/engine_error.h"
#include "zipformat/zip_format.h"
#include "platform/base/format.h"
#include "engine/engine_abi.h"

using platform::Format;

namespace engine {

using zipformat::ByteSink;
using zipformat::ByteSource;
using zipformat::EncryptionCheckByte;
using zipformat::Get16;
using zipformat::Get32;
using zipformat::kEncryptionHeaderSize;
using zipformat::kFlagDataDescriptor;
using zipformat::kFlagEncrypted;
using zipformat::kLocalHeaderSig;
using zipformat::kLocalHeaderSize;
using zipformat::kMethodDeflated;
using zipformat::kMethodStored;
using zipformat::ZipCrypto;
using zipformat::ZipEntry;

namespace {

// Large blocks keep the system calls per megabyte few; two of them are the
// engine's whole working memory for data.
constexpr size_t kBlockSize = 256 * 1024;

[[noreturn]] void Fail(int code, const char* what, const ZipEntry& entry) {
  throw EngineError(code, Format(what, entry.name.c_str()));
}

}  // namespace

// Counts, limits and checksums what the entry produces before it reaches
// the real sink.
class EntryDecoder::Output {
 public:
  Output(const ZipEntry& entry, ByteSink& sink) : entry_(entry), sink_(sink) {}

  void Write(const uint8_t* data, size_t n) {
    // written_ never exceeds the declared size, so the subtraction cannot wrap. With 1000 declared
    // and 900 written, a block of 101 bytes fails before any of it reaches the sink.
    if (n > entry_.uncompressed_size - written_)
      Fail(DZ_E_SIZE, "%s is larger than its declared size", entry_);
    crc_ = static_cast<uint32_t>(crc32(crc_, data, static_cast<uInt>(n)));
    written_ += n;
    sink_.Write(data, n);
  }

  // The sink has already received the content when this throws, so the caller has to deal with
  // what was written.
  void Finish() const {
    if (written_ != entry_.uncompressed_size)
      Fail(DZ_E_SIZE, "%s is smaller than its declared size", entry_);
    if (crc_ != entry_.crc32) Fail(DZ_E_CRC, "CRC error in %s", entry_);
  }

 private:
  const ZipEntry& entry_;
  ByteSink& sink_;
  uint64_t written_ = 0;
  uint32_t crc_ = 0;
};

uint64_t LocateEntryData(ByteSource& source, const ZipEntry& entry) {
  uint8_t h[kLocalHeaderSize];
  if (source.ReadAt(entry.local_header_offset, h, sizeof h) != sizeof h ||
      Get32(h) != kLocalHeaderSig)
    Fail(DZ_E_LOCAL_HEADER, "The local header of %s is missing", entry);
  const size_t name_len = Get16(h + 26), extra_len = Get16(h + 28);
  std::string name(name_len, '\0');
  if (source.ReadAt(entry.local_header_offset + sizeof h, name.data(), name_len) != name_len ||
      name != entry.raw_name)
    Fail(DZ_E_LOCAL_HEADER, "The local header of %s names another entry", entry);
  const uint16_t flags = Get16(h + 6);
  bool agrees =
      Get16(h + 8) == entry.method && (flags & kFlagEncrypted) == (entry.flags & kFlagEncrypted);
  // With a data descriptor the CRC and sizes follow the data, so the local header need not hold
  // them. Without one they must match, except that 0xFFFFFFFF marks a size kept in the ZIP64 extra
  // field.
  if (!(flags & kFlagDataDescriptor)) {
    const uint32_t csize = Get32(h + 18), usize = Get32(h + 22);
    agrees = agrees && Get32(h + 14) == entry.crc32 &&
             (csize == 0xFFFFFFFF || csize == entry.compressed_size) &&
             (usize == 0xFFFFFFFF || usize == entry.uncompressed_size);
  }
  if (!agrees)
    Fail(DZ_E_LOCAL_HEADER, "The local header of %s disagrees with the central directory", entry);
  const uint64_t data = entry.local_header_offset + sizeof h + name_len + extra_len;
  // Testing data against the size first keeps the subtraction from wrapping: in a 1000-byte
  // archive with data at 900, a compressed size of 101 fails.
  if (data > source.Size() || entry.compressed_size > source.Size() - data)
    Fail(DZ_E_DATA, "The data of %s is truncated", entry);
  return data;
}

std::optional<ZipCrypto> OpenEncryption(ByteSource& source, const ZipEntry& entry,
                                        uint64_t data_offset, std::string_view password) {
  uint8_t header[kEncryptionHeaderSize];
  if (entry.compressed_size < sizeof header ||
      source.ReadAt(data_offset, header, sizeof header) != sizeof header)
    Fail(DZ_E_DATA, "The data of %s is truncated", entry);
  ZipCrypto crypto(password);
  crypto.Decrypt(header, sizeof header);
  // Just one byte is compared, so about 1 wrong password in 256 passes here and usually shows up
  // later as a data, size or CRC error.
  if (header[sizeof header - 1] != EncryptionCheckByte(entry.flags, entry.mod_time, entry.crc32))
    return std::nullopt;
  return crypto;
}

EntryDecoder::EntryDecoder()
    : zs_(std::make_unique<z_stream_s>()), in_(kBlockSize), out_(kBlockSize) {
  // Negative window bits select raw deflate, as ZIP entries carry no zlib header or trailer.
  if (inflateInit2(zs_.get(), -MAX_WBITS) != Z_OK) throw std::bad_alloc();
}

EntryDecoder::~EntryDecoder() { inflateEnd(zs_.get()); }

void EntryDecoder::Decode(ByteSource& source, const ZipEntry& entry, uint64_t data_offset,
                          ZipCrypto* crypto, ByteSink& out) {
  uint64_t offset = data_offset, size = entry.compressed_size;
  // OpenEncryption refuses entries shorter than the header, so size cannot wrap; the state it
  // returns already stands past these bytes.
  if (crypto) {
    offset += kEncryptionHeaderSize;
    size -= kEncryptionHeaderSize;
  }
  Output output(entry, out);
  if (entry.method == kMethodDeflated)
    Inflate(source, entry, offset, size, crypto, output);
  else if (entry.method == kMethodStored)
    Copy(source, entry, offset, size, crypto, output);
  else
    Fail(DZ_E_METHOD, "%s uses a compression method that is not supported", entry);
  output.Finish();
}

// Each call moves the cipher state on, so blocks must be read once and in order. A block lasts
// until the next call overwrites in_.
size_t EntryDecoder::ReadBlock(ByteSource& source, const ZipEntry& entry, uint64_t offset,
                               uint64_t remaining, ZipCrypto* crypto) {
  const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, in_.size()));
  if (source.ReadAt(offset, in_.data(), n) != n)
    Fail(DZ_E_DATA, "The data of %s is truncated", entry);
  if (crypto) crypto->Decrypt(in_.data(), n);
  return n;
}

void EntryDecoder::Copy(ByteSource& source, const ZipEntry& entry, uint64_t offset, uint64_t size,
                        ZipCrypto* crypto, Output& out) {
  // A stored entry of 600000 bytes goes through as 262144, 262144 and 75712.
  while (size > 0) {
    const size_t n = ReadBlock(source, entry, offset, size, crypto);
    out.Write(in_.data(), n);
    offset += n;
    size -= n;
  }
}

void EntryDecoder::Inflate(ByteSource& source, const ZipEntry& entry, uint64_t offset,
                           uint64_t size, ZipCrypto* crypto, Output& out) {
  z_stream& zs = *zs_;
  // Clears what the previous entry left, even one that failed midway, without allocating the zlib
  // state again.
  inflateReset(&zs);
  zs.avail_in = 0;
  for (;;) {
    if (zs.avail_in == 0 && size > 0) {
      const size_t n = ReadBlock(source, entry, offset, size, crypto);
      offset += n;
      size -= n;
      zs.next_in = in_.data();
      zs.avail_in = static_cast<uInt>(n);
    }
    zs.next_out = out_.data();
    zs.avail_out = static_cast<uInt>(out_.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = out_.size() - zs.avail_out;
    if (produced > 0) out.Write(out_.data(), produced);
    if (rc == Z_STREAM_END) return;
    // Z_BUF_ERROR only says that this call made no progress. It is final when neither the buffer
    // nor the entry has input left; otherwise the loop goes on.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && size == 0)
      Fail(DZ_E_DATA, "The compressed data of %s ends early", entry);
    if (rc != Z_OK && rc != Z_BUF_ERROR)
      Fail(DZ_E_DATA, "The compressed data of %s is damaged", entry);
  }
}

}  // namespace engine
