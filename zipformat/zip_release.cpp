/*
 * Sets and reads a release version in the first central directory header of a ZIP archive. Reading
 * and replacing both rest on one bounds-checked walk over the extra fields, which refuses damaged
 * fields before anything is decoded or dropped. A copy streams the archive in pieces around the
 * one rebuilt header. The local entries lie before the directory, so a directory that grows leaves
 * every stored offset right, and only the directory size in the end record has to change.
 */
#include "zipformat/zip_release.h"

#include <algorithm>
#include <vector>

#include "platform/base/error.h"
#include "zipformat/format_error.h"
#include "zipformat/zip_format.h"

using platform::SetupError;

namespace zipformat {

namespace {

// A two-byte ID and a two-byte data size; that size does not count these four bytes.
constexpr size_t kFieldHeaderSize = 4;
constexpr size_t kPieceSize = 1 << 20;

[[noreturn]] void Malformed(const std::string& what) {
  throw FormatError(Fault::kDamagedDirectory, "Damaged release field: " + what);
}

const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

struct HeaderParts {
  size_t name, extra, comment;
};

// Insists that the view is exactly one header, so that callers can cut it at these lengths without
// leaving it. A name of 5, extra fields of 13 and no comment need 46 + 5 + 13 = 64 bytes.
HeaderParts PartsOf(std::string_view header) {
  if (header.size() < kCentralHeaderSize || Get32(Bytes(header)) != kCentralHeaderSig)
    throw FormatError(Fault::kDamagedDirectory, "Damaged central directory: no entry header");
  const HeaderParts parts{Get16(Bytes(header) + 28), Get16(Bytes(header) + 30),
                          Get16(Bytes(header) + 32)};
  if (header.size() != kCentralHeaderSize + parts.name + parts.extra + parts.comment)
    throw FormatError(Fault::kDamagedDirectory,
                      "Damaged central directory: an entry header of the wrong length");
  return parts;
}

// Calls visit(id, field) for each extra field, field with its ID and size.
template <typename Visit>
void ForEachField(std::string_view extra, Visit visit) {
  // pos never passes extra.size(), because each step is checked first; the unsigned subtractions
  // below therefore cannot wrap.
  for (size_t pos = 0; pos < extra.size();) {
    if (extra.size() - pos < kFieldHeaderSize)
      Malformed("the extra fields end inside a field header");
    const uint16_t id = Get16(Bytes(extra) + pos);
    const size_t size = Get16(Bytes(extra) + pos + 2);
    // Compared with what is left after the field header: with 10 bytes left and a size of 7, 10 -
    // 4 = 6 is too few and the walk throws.
    if (extra.size() - pos - kFieldHeaderSize < size)
      Malformed("an extra field runs past the end of the extra fields");
    visit(id, extra.substr(pos, kFieldHeaderSize + size));
    // Moves on by at least four bytes even for a field without data, so the loop always ends.
    pos += kFieldHeaderSize + size;
  }
}

}  // namespace

std::string ReleaseExtraField(const ReleaseVersion& version) {
  uint8_t field[kFieldHeaderSize + kReleaseDataSize];
  Put16(field, kReleaseExtraId);
  Put16(field + 2, static_cast<uint16_t>(kReleaseDataSize));
  field[4] = kReleaseLayout;
  for (size_t i = 0; i < version.parts.size(); ++i) Put16(field + 5 + 2 * i, version.parts[i]);
  // The length is passed explicitly because the field holds zero bytes, which would end a C string
  // early.
  return std::string(reinterpret_cast<const char*>(field), sizeof field);
}

// The walk goes on after a match, so a second release field or a broken field further on still
// throws instead of passing unnoticed.
std::optional<ReleaseVersion> ReleaseInExtraFields(std::string_view extra) {
  std::optional<ReleaseVersion> found;
  ForEachField(extra, [&](uint16_t id, std::string_view field) {
    if (id != kReleaseExtraId) return;
    if (found) Malformed("it is there twice");
    // field includes its four-byte header, so the full size must be 13. This has to come before
    // the reads below, which take all nine data bytes for granted.
    if (field.size() != kFieldHeaderSize + kReleaseDataSize)
      Malformed("it holds " + std::to_string(field.size() - kFieldHeaderSize) + " bytes, not " +
                std::to_string(kReleaseDataSize));
    const uint8_t* data = Bytes(field) + kFieldHeaderSize;
    if (data[0] != kReleaseLayout)
      Malformed("its layout is " + std::to_string(data[0]) + ", not " +
                std::to_string(kReleaseLayout));
    ReleaseVersion version;
    for (size_t i = 0; i < version.parts.size(); ++i) version.parts[i] = Get16(data + 1 + 2 * i);
    found = version;
  });
  return found;
}

// Reads the fixed 46 bytes, steps over the name and loads only the extra fields. The end record
// must come from the same source, since its offset and size steer both reads.
std::optional<ReleaseVersion> ReadArchiveRelease(ByteSource& source, const EndRecord& end) {
  if (end.entry_count == 0) return std::nullopt;
  uint8_t fixed[kCentralHeaderSize];
  if (end.directory_size < sizeof fixed)
    throw FormatError(Fault::kDamagedDirectory,
                      "Damaged central directory: it ends before its first entry");
  ReadExactAt(source, end.directory_offset, fixed, sizeof fixed, Fault::kDamagedDirectory,
              "Damaged central directory: the archive is truncated");
  if (Get32(fixed) != kCentralHeaderSig)
    throw FormatError(Fault::kDamagedDirectory,
                      "Damaged central directory: an entry has no signature");
  const size_t name = Get16(fixed + 28), extra = Get16(fixed + 30);
  // Keeps the second read inside the directory. The comment is left out of the sum because it is
  // not read here.
  if (end.directory_size < sizeof fixed + name + extra)
    throw FormatError(Fault::kDamagedDirectory,
                      "Damaged central directory: it ends inside an entry");
  std::string fields(extra, '\0');
  ReadExactAt(source, end.directory_offset + sizeof fixed + name, fields.data(), extra,
              Fault::kDamagedDirectory, "Damaged central directory: the archive is truncated");
  return ReleaseInExtraFields(fields);
}

// Rebuilds the header as fixed part and name, the other extra fields in their old order, the new
// release, then the comment. Setting a release again therefore replaces the old one instead of
// adding a duplicate that the reader would refuse.
std::string HeaderWithRelease(std::string_view header, const ReleaseVersion& version) {
  const HeaderParts parts = PartsOf(header);
  const std::string_view extra = header.substr(kCentralHeaderSize + parts.name, parts.extra);
  ReleaseInExtraFields(extra);  // refuses fields that do not add up before any is dropped
  std::string fields;
  ForEachField(extra, [&](uint16_t id, std::string_view field) {
    if (id != kReleaseExtraId) fields += field;
  });
  fields += ReleaseExtraField(version);
  // The header stores this length in 16 bits. Other fields of 65530 bytes plus the 13 new ones
  // make 65543, which is refused rather than cut short.
  if (fields.size() > 0xFFFF)
    throw SetupError("the first entry's extra fields leave no room for the release");
  std::string result(header.substr(0, kCentralHeaderSize + parts.name));
  // Offset 30 holds the extra fields' length; it must match the new fields, or a reader would look
  // for the comment and the next header in the wrong place.
  Put16(reinterpret_cast<uint8_t*>(result.data()) + 30, static_cast<uint16_t>(fields.size()));
  result += fields;
  // The comment is found by the old extra length, since header is still the unchanged input.
  result += header.substr(kCentralHeaderSize + parts.name + parts.extra);
  return result;
}

void CopyWithRelease(ByteSource& source, ByteSink& out, const ReleaseVersion& version) {
  const std::optional<EndRecord> found = FindEndRecord(source);
  if (!found) throw SetupError("not a ZIP archive");
  const EndRecord end = *found;
  if (end.entry_count == 0) throw SetupError("an archive without entries cannot carry a release");
  // The classic end record must follow the directory at once: a Zip64
  // record or anything else between them is not ours to move.
  const uint64_t end_pos = end.directory_offset + end.directory_size;
  uint8_t record[kEndRecordSize];
  // The record read here must agree with what FindEndRecord reported. A count, size or offset too
  // wide for the classic fields can never match, so it ends here, before any output.
  if (source.ReadAt(end_pos, record, sizeof record) != sizeof record ||
      Get32(record) != kEndRecordSig || Get16(record + 10) != end.entry_count ||
      Get32(record + 12) != end.directory_size || Get32(record + 16) != end.directory_offset)
    throw SetupError(
        "its end record does not follow its central directory (a Zip64 archive, or bytes "
        "between them): it cannot take a release");

  std::vector<uint8_t> piece(kPieceSize);
  // Copies n bytes starting at from, at most 1 MiB at a time, and does nothing when n is 0.
  const auto copy = [&](uint64_t from, uint64_t n) {
    for (uint64_t at = from; at < from + n;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), from + n - at));
      ReadExactAt(source, at, piece.data(), want, Fault::kUnreadable, "Cannot read the archive");
      out.Write(piece.data(), want);
      at += want;
    }
  };
  // Output starts here, so an exception from any later step leaves out partly written.
  copy(0, end.directory_offset);

  uint8_t fixed[kCentralHeaderSize];
  ReadExactAt(source, end.directory_offset, fixed, sizeof fixed, Fault::kDamagedDirectory,
              "Damaged central directory: the archive is truncated");
  if (Get32(fixed) != kCentralHeaderSig)
    throw FormatError(Fault::kDamagedDirectory,
                      "Damaged central directory: an entry has no signature");
  // The comment counts too, because the whole header is replaced and the rest of the directory is
  // copied from right behind it.
  const uint64_t first_size =
      sizeof fixed + size_t{Get16(fixed + 28)} + Get16(fixed + 30) + Get16(fixed + 32);
  if (first_size > end.directory_size)
    throw FormatError(Fault::kDamagedDirectory,
                      "Damaged central directory: it ends inside an entry");
  std::string first(static_cast<size_t>(first_size), '\0');
  ReadExactAt(source, end.directory_offset, first.data(), first.size(), Fault::kDamagedDirectory,
              "Damaged central directory: the archive is truncated");
  const std::string changed = HeaderWithRelease(first, version);
  out.Write(changed.data(), changed.size());
  copy(end.directory_offset + first_size, end.directory_size - first_size);

  const uint64_t directory_size = end.directory_size - first_size + changed.size();
  // Stays below 0xFFFFFFFF, the value that marks a field as moved to a Zip64 record. For the size,
  // a directory of 200 bytes whose first header grows from 60 to 73 comes to 200 - 60 + 73 = 213.
  if (directory_size > 0xFFFFFFFE || end.directory_offset + directory_size > 0xFFFFFFFE)
    throw SetupError("with its release the archive would need Zip64");
  // The entry count and directory offset in record stay valid, as no entry was added and the
  // directory still starts at the same place.
  Put32(record + 12, static_cast<uint32_t>(directory_size));
  out.Write(record, sizeof record);
  // Offset 20 holds the archive comment's length, so the copy ends with that comment.
  copy(end_pos + sizeof record, Get16(record + 20));
}

}  // namespace zipformat
