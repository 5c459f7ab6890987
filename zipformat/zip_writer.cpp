/*
 * Streams entries to a sink while the central directory grows in memory. Each entry's local header
 * goes out first, followed for files by the data and a descriptor, and then its directory header
 * is recorded; Finish adds the release, if set, and writes the directory and end record. offset_
 * counts the bytes sent and supplies every stored offset, so all output has to pass through Emit.
 * Finish belongs once, after the last entry.
 */
#include "zipformat/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>
#include <random>

#include "zipformat/zip_crypto.h"
#include "platform/base/error.h"
#include "zipformat/zip_format.h"
#include "zipformat/zip_release.h"

using platform::SetupError;

namespace zipformat {

namespace {

constexpr size_t kBlockSize = 256 * 1024;
constexpr uint16_t kVersion = 20;  // 2.0: Deflate, folders, traditional encryption
// Made on Unix, with Unix modes beside the MS-DOS attributes: Info-ZIP unzip
// on Unix would otherwise take UTF-8 names of an MS-DOS archive for OEM text
// and garble them, and it restores sensible permissions from the modes.
constexpr uint16_t kMadeBy = (3 << 8) | kVersion;
// The Unix mode fills the high 16 bits and the MS-DOS attributes the low ones: octal 040755 is
// 0x41ED, so a folder gets 0x41ED0010.
constexpr uint32_t kFolderAttributes = (040755u << 16) | 0x10;
constexpr uint32_t kFileAttributes = (0100644u << 16) | 0x20;
constexpr uint64_t kMax32 = 0xFFFFFFFF;

bool NeedsUtf8Flag(const std::string& name) {
  // char may be signed, and a byte such as 0xC3 would then be negative and miss the comparison
  // without the cast.
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

// What the local header, the descriptor and the directory header share; filling all of them from
// one Entry keeps them in agreement.
struct ZipWriter::Entry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = kMethodStored;
  uint16_t date = 0, time = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0, size = 0, offset = 0;
  uint32_t attributes = 0;
};

ZipWriter::ZipWriter(ByteSink& out, std::string password)
    : out_(out),
      password_(std::move(password)),
      zs_(std::make_unique<z_stream_s>()),
      in_(kBlockSize),
      out_buf_(kBlockSize) {
  // Negative window bits select raw Deflate, without the zlib header and checksum, which is the
  // form ZIP entries hold.
  if (deflateInit2(zs_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
}

// The unique_ptr frees only the struct; zlib's own buffers need deflateEnd.
ZipWriter::~ZipWriter() { deflateEnd(zs_.get()); }

void ZipWriter::Emit(const void* data, size_t n) {
  out_.Write(data, n);
  offset_ += n;
}

void ZipWriter::EmitLocalHeader(const Entry& e) {
  uint8_t h[kLocalHeaderSize] = {};
  Put32(h, kLocalHeaderSig);
  Put16(h + 4, kVersion);
  Put16(h + 6, e.flags);
  Put16(h + 8, e.method);
  Put16(h + 10, e.time);
  Put16(h + 12, e.date);
  // CRC and sizes stay 0 here: for files they follow in the descriptor.
  Put16(h + 26, static_cast<uint16_t>(e.name.size()));
  Emit(h, sizeof h);
  Emit(e.name.data(), e.name.size());
}

// A folder has no data, so it stays stored and unencrypted without a descriptor, and the zero CRC
// and sizes in its local header are final.
void ZipWriter::AddFolder(const std::string& name, uint16_t dos_date, uint16_t dos_time) {
  Entry e;
  e.name = name;
  e.flags = NeedsUtf8Flag(name) ? kFlagUtf8 : 0;
  e.date = dos_date;
  e.time = dos_time;
  // Taken before the header is emitted, because the directory must point at the header's first
  // byte.
  e.offset = offset_;
  e.attributes = kFolderAttributes;
  EmitLocalHeader(e);
  Remember(e);
}

void ZipWriter::AddFile(const std::string& name, uint16_t dos_date, uint16_t dos_time,
                        ByteSource& content) {
  if (content.Size() >= kMax32)
    throw SetupError(name + ": files of 4 GiB or more are not supported");
  Entry e;
  e.name = name;
  e.flags = kFlagDataDescriptor | (NeedsUtf8Flag(name) ? kFlagUtf8 : 0) |
            (password_.empty() ? 0 : kFlagEncrypted);
  e.method = kMethodDeflated;
  e.date = dos_date;
  e.time = dos_time;
  e.offset = offset_;
  e.attributes = kFileAttributes;
  EmitLocalHeader(e);
  const uint64_t data_start = offset_;
  DeflateContent(content, e);
  // Includes the 12-byte encryption header, as the format requires: 100 bytes of Deflate output
  // under a password count as 112.
  e.compressed = offset_ - data_start;
  uint8_t d[16];
  Put32(d, kDataDescriptorSig);
  Put32(d + 4, e.crc);
  Put32(d + 8, static_cast<uint32_t>(e.compressed));
  Put32(d + 12, static_cast<uint32_t>(e.size));
  Emit(d, sizeof d);
  Remember(e);
}

// Reads, checksums, compresses, encrypts and emits block by block, leaving the CRC and plain size
// in e. Both must start at 0.
void ZipWriter::DeflateContent(ByteSource& content, Entry& e) {
  std::optional<ZipCrypto> crypto;
  if (!password_.empty()) {
    // Random bytes, then the check byte: the time's high byte, because the
    // CRC is not known until the data has been written.
    crypto.emplace(password_);
    std::random_device random;
    uint8_t header[kEncryptionHeaderSize];
    for (auto& b : header) b = static_cast<uint8_t>(random());
    header[sizeof header - 1] = EncryptionCheckByte(e.flags, e.time, 0);
    // The cipher's state runs on from this header into the data, so the same object must encrypt
    // both, in this order.
    crypto->Encrypt(header, sizeof header);
    Emit(header, sizeof header);
  }
  z_stream& zs = *zs_;
  // Clears the previous entry's stream state but keeps the allocated buffers for reuse.
  deflateReset(&zs);
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    // e.size doubles as the read position. A read of 0 bytes marks the end and brings one last
    // round with Z_FINISH, so empty content still yields a valid Deflate stream.
    const size_t n = content.ReadAt(e.size, in_.data(), in_.size());
    e.crc = static_cast<uint32_t>(crc32(e.crc, in_.data(), static_cast<uInt>(n)));
    e.size += n;
    if (n == 0) flush = Z_FINISH;
    zs.next_in = in_.data();
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = out_buf_.data();
      // A completely filled buffer may mean that more output is pending, so the inner loop repeats
      // until some space is left over.
      zs.avail_out = static_cast<uInt>(out_buf_.size());
      deflate(&zs, flush);
      const size_t produced = out_buf_.size() - zs.avail_out;
      if (crypto) crypto->Encrypt(out_buf_.data(), produced);
      Emit(out_buf_.data(), produced);
    } while (zs.avail_out == 0);
  }
  // Checks the bytes actually read, which need not match the Size() tested before the start.
  if (e.size >= kMax32) throw SetupError(e.name + ": files of 4 GiB or more are not supported");
}

// Must run after the entry's data is written, when CRC and sizes are final. The header bytes not
// set here stay 0, meaning no extra fields, no comment and disk 0.
void ZipWriter::Remember(const Entry& e) {
  if (e.offset >= kMax32 || count_ == 0xFFFF)
    throw SetupError("Archives of 4 GiB or 65535 entries and more are not supported");
  uint8_t c[kCentralHeaderSize] = {};
  Put32(c, kCentralHeaderSig);
  Put16(c + 4, kMadeBy);
  Put16(c + 6, kVersion);
  Put16(c + 8, e.flags);
  Put16(c + 10, e.method);
  Put16(c + 12, e.time);
  Put16(c + 14, e.date);
  Put32(c + 16, e.crc);
  Put32(c + 20, static_cast<uint32_t>(e.compressed));
  Put32(c + 24, static_cast<uint32_t>(e.size));
  Put16(c + 28, static_cast<uint16_t>(e.name.size()));
  Put32(c + 38, e.attributes);
  Put32(c + 42, static_cast<uint32_t>(e.offset));
  central_.insert(central_.end(), c, c + sizeof c);
  central_.insert(central_.end(), e.name.begin(), e.name.end());
  // Finish needs this length to cut the first header out of central_ when it sets the release.
  if (count_ == 0) first_header_size_ = central_.size();
  ++count_;
}

void ZipWriter::SetRelease(const ReleaseVersion& version) { release_ = version; }

void ZipWriter::Finish() {
  if (release_) {
    if (count_ == 0) throw SetupError("an archive without entries cannot carry a release");
    // The result is a separate string, so central_ can be changed afterwards although the view
    // points into it.
    const std::string first = HeaderWithRelease(
        std::string_view(reinterpret_cast<const char*>(central_.data()), first_header_size_),
        *release_);
    central_.erase(central_.begin(), central_.begin() + first_header_size_);
    central_.insert(central_.begin(), first.begin(), first.end());
  }
  const uint64_t directory_offset = offset_;
  Emit(central_.data(), central_.size());
  // offset_ is now the directory's start plus its size, so this one test shows that both fit their
  // 32-bit fields below.
  if (offset_ >= kMax32) throw SetupError("Archives of 4 GiB or more are not supported");
  uint8_t end[kEndRecordSize] = {};
  Put32(end, kEndRecordSig);
  // The entries on this disk and in the whole archive, equal because there is only one disk.
  Put16(end + 8, static_cast<uint16_t>(count_));
  Put16(end + 10, static_cast<uint16_t>(count_));
  Put32(end + 12, static_cast<uint32_t>(central_.size()));
  Put32(end + 16, static_cast<uint32_t>(directory_offset));
  Emit(end, sizeof end);
}

}  // namespace zipformat
