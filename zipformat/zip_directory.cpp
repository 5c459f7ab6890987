/*
 * Turns the tail of an archive into a list of its entries. FindEndRecord locates the end record,
 * swaps in the Zip64 values where needed and checks that the directory lies in front of it;
 * ReadCentralDirectory then takes that EndRecord and walks the directory through a
 * DirectoryCursor. Each header is read in two steps, the fixed part first, because it holds the
 * lengths of the name, extra field and comment behind it. Damage is thrown as a FormatError, so a
 * partial list is never returned.
 */
#include "zipformat/zip_directory.h"

#include <algorithm>

#include "platform/base/utf.h"
#include "zipformat/cp437.h"
#include "zipformat/format_error.h"
#include "zipformat/zip_format.h"

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

namespace zipformat {

namespace {

// All bits set in a 32-bit or 16-bit field says that the real value may stand in a Zip64 record.
constexpr uint32_t kMax32 = 0xFFFFFFFF;
constexpr uint16_t kMax16 = 0xFFFF;

[[noreturn]] void Damaged(const char* what) {
  throw FormatError(Fault::kDamagedDirectory, std::string("Damaged central directory: ") + what);
}

// Reads the Zip64 end record that the locator just before the classic end
// record points to, when there is one.
std::optional<EndRecord> ReadZip64End(ByteSource& source, uint64_t end_pos, uint64_t* record_pos) {
  // Also keeps the subtractions of the locator size below from wrapping.
  if (end_pos < kZip64LocatorSize) return std::nullopt;
  uint8_t loc[kZip64LocatorSize];
  ReadExactAt(source, end_pos - kZip64LocatorSize, loc, sizeof loc, Fault::kDamagedDirectory,
              "Damaged central directory: cannot read the Zip64 locator");
  // No locator is not an error: the caller keeps the classic values, and *record_pos is left
  // untouched.
  if (Get32(loc) != kZip64LocatorSig) return std::nullopt;
  *record_pos = Get64(loc + 8);
  uint8_t rec[kZip64EndRecordSize];
  // The record has to start before its locator. Its position goes back to the caller as the limit
  // the directory may not cross.
  if (*record_pos > end_pos - kZip64LocatorSize ||
      source.ReadAt(*record_pos, rec, sizeof rec) != sizeof rec || Get32(rec) != kZip64EndRecordSig)
    Damaged("the Zip64 end record is missing");
  if (Get32(rec + 16) != 0 || Get32(rec + 20) != 0)
    throw FormatError(Fault::kDamagedDirectory,
                      "Archives split over several disks are not supported");
  EndRecord end;
  end.entry_count = Get64(rec + 32);
  end.directory_size = Get64(rec + 40);
  end.directory_offset = Get64(rec + 48);
  return end;
}

// Replaces the 32-bit values that the Zip64 extra field stands in for.
void ApplyZip64Extra(const uint8_t* extra, size_t extra_len, ZipEntry& e) {
  const bool need_u = e.uncompressed_size == kMax32;
  const bool need_c = e.compressed_size == kMax32;
  const bool need_o = e.local_header_offset == kMax32;
  if (!need_u && !need_c && !need_o) return;
  for (size_t pos = 0; pos + 4 <= extra_len;) {
    const uint16_t id = Get16(extra + pos);
    const uint16_t len = Get16(extra + pos + 2);
    const uint8_t* data = extra + pos + 4;
    // Moves on before the checks, so that continue lands on the next field. A field that overruns
    // the extra data ends the loop and is reported as damage.
    pos += 4 + size_t{len};
    if (id != kZip64ExtraId || pos > extra_len) continue;
    // The Zip64 field holds only the values whose 32-bit fields are full, in a fixed order. When
    // just the compressed size and the offset are, needed is 16: the first 8 bytes are the size,
    // the next 8 the offset.
    const size_t needed = 8 * (size_t{need_u} + need_c + need_o);
    if (len < needed) break;
    if (need_u) {
      e.uncompressed_size = Get64(data);
      data += 8;
    }
    if (need_c) {
      e.compressed_size = Get64(data);
      data += 8;
    }
    if (need_o) e.local_header_offset = Get64(data);
    return;
  }
  Damaged("an entry lacks its Zip64 sizes");
}

std::string DecodeName(const std::string& raw, uint16_t flags) {
  // Invalid UTF-8 becomes U+FFFD, so every later step sees well-formed text.
  if (flags & kFlagUtf8) return Utf16ToUtf8(Utf8ToUtf16(raw));
  return Cp437ToUtf8(raw);
}

}  // namespace

// A backslash counts too, so "data\" is a folder like "data/".
bool ZipEntry::IsFolder() const {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool ZipEntry::IsEncrypted() const { return (flags & kFlagEncrypted) != 0; }

std::optional<EndRecord> FindEndRecord(ByteSource& source) {
  const uint64_t size = source.Size();
  // Also guarantees that the loop's start position below does not wrap.
  if (size < kEndRecordSize) return std::nullopt;
  // The record is followed only by its comment, so reading back by the longest comment is enough
  // however large the archive is.
  const size_t tail_len =
      static_cast<size_t>(std::min<uint64_t>(size, kEndRecordSize + kMaxCommentSize));
  const uint64_t tail_pos = size - tail_len;
  std::vector<uint8_t> tail(tail_len);
  ReadExactAt(source, tail_pos, tail.data(), tail_len, Fault::kUnreadable,
              "Cannot read the archive");

  // The last signature whose comment fits in the file is the record.
  for (size_t pos = tail_len - kEndRecordSize + 1; pos-- > 0;) {
    const uint8_t* p = tail.data() + pos;
    if (Get32(p) != kEndRecordSig) continue;
    // Skips signature bytes that turn up by chance with a comment length running past the end. A
    // shorter comment is accepted, so extra bytes after it do no harm.
    if (pos + kEndRecordSize + Get16(p + 20) > tail_len) continue;
    const uint64_t end_pos = tail_pos + pos;
    if (Get16(p + 4) != 0 || Get16(p + 6) != 0)
      throw FormatError(Fault::kDamagedDirectory,
                        "Archives split over several disks are not supported");
    EndRecord end;
    end.entry_count = Get16(p + 10);
    end.directory_size = Get32(p + 12);
    end.directory_offset = Get32(p + 16);
    uint64_t limit = end_pos;
    // A full field alone proves nothing: an archive with exactly 65535 entries and no locator
    // keeps its classic values.
    if (end.entry_count == kMax16 || end.directory_size == kMax32 ||
        end.directory_offset == kMax32) {
      if (auto end64 = ReadZip64End(source, end_pos, &limit)) end = *end64;
    }
    // Subtracting instead of adding offset and size avoids overflow on huge values. With limit
    // 1000 and offset 900, a size of 100 passes and 101 is damage.
    if (end.directory_offset > limit || end.directory_size > limit - end.directory_offset)
      Damaged("it lies outside the archive");
    return end;
  }
  return std::nullopt;
}

namespace {

// Walks the central directory through one bounded buffer, so its declared
// size never decides how much memory is taken at once.
class DirectoryCursor {
 public:
  DirectoryCursor(ByteSource& source, const EndRecord& end)
      : source_(source),
        pos_(end.directory_offset),
        left_(end.directory_size),
        buffer_(kCapacity) {}

  // Counts the unread bytes in the buffer as well as those still in the source.
  uint64_t Left() const { return left_ + (filled_ - at_); }

  // The next n bytes (at most kMaxRecord), valid until the next call.
  const uint8_t* Take(size_t n) {
    if (filled_ - at_ < n) {
      // Moves the unread bytes to the front to make room, which is why pointers from earlier calls
      // stop being valid.
      std::copy(buffer_.begin() + at_, buffer_.begin() + filled_, buffer_.begin());
      filled_ -= at_;
      at_ = 0;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kCapacity - filled_, left_));
      ReadExactAt(source_, pos_, buffer_.data() + filled_, want, Fault::kDamagedDirectory,
                  "Damaged central directory: the archive is truncated");
      pos_ += want;
      left_ -= want;
      filled_ += want;
      // The buffer has room for n, so too few bytes here means that the directory itself has run
      // out.
      if (filled_ < n) Damaged("it ends inside an entry");
    }
    const uint8_t* p = buffer_.data() + at_;
    at_ += n;
    return p;
  }

 private:
  // A record with the longest name, extra field and comment fits.
  static constexpr size_t kMaxRecord = kCentralHeaderSize + 3 * size_t{kMax16};
  // At a refill less than one record is unread, so twice the size leaves room to read at least
  // another full record at once.
  static constexpr size_t kCapacity = 2 * kMaxRecord;

  ByteSource& source_;
  uint64_t pos_;
  uint64_t left_;  // bytes of the directory not yet in the buffer
  std::vector<uint8_t> buffer_;
  size_t at_ = 0, filled_ = 0;
};

}  // namespace

std::vector<ZipEntry> ReadCentralDirectory(ByteSource& source, const EndRecord& end) {
  DirectoryCursor cursor(source, end);
  std::vector<ZipEntry> entries;
  // The declared count reserves no memory; a count that is too high fails once the directory's
  // bytes run out.
  for (uint64_t i = 0; i < end.entry_count; ++i) {
    if (cursor.Left() < kCentralHeaderSize) Damaged("it ends before its last entry");
    const uint8_t* p = cursor.Take(kCentralHeaderSize);
    if (Get32(p) != kCentralHeaderSig) Damaged("an entry has no signature");
    // Everything needed from the fixed header must be copied out before the second Take, which may
    // shift the buffer under p.
    const size_t name_len = Get16(p + 28), extra_len = Get16(p + 30), comment_len = Get16(p + 32);
    ZipEntry e;
    e.flags = Get16(p + 8);
    e.method = Get16(p + 10);
    e.mod_time = Get16(p + 12);
    e.mod_date = Get16(p + 14);
    e.crc32 = Get32(p + 16);
    e.compressed_size = Get32(p + 20);
    e.uncompressed_size = Get32(p + 24);
    e.local_header_offset = Get32(p + 42);
    if (cursor.Left() < name_len + extra_len + comment_len) Damaged("it ends inside an entry");
    const uint8_t* rest = cursor.Take(name_len + extra_len + comment_len);
    e.raw_name.assign(reinterpret_cast<const char*>(rest), name_len);
    e.name = DecodeName(e.raw_name, e.flags);
    // Comes after the 32-bit fields are set, since their full values decide what is taken from the
    // extra field.
    ApplyZip64Extra(rest + name_len, extra_len, e);
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace zipformat
