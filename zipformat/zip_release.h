#pragma once
// The release an archive belongs to, carried inside the ZIP structure so
// that the publisher's signature covers it and every reader unpacks the
// archive as before.
//
// It is an extra field in the central directory header of the archive's
// first entry (never in its local header, which stays as written):
//
//   bytes  content
//   0-1    header ID 0x4D52 (stored 52 4D), an ID of our own: not one
//          PKWARE's APPNOTE reserves (0 to 31) nor one of the third-party
//          IDs it lists
//   2-3    data size, 9
//   4      layout of the data, 1
//   5-12   A, B, C and D of "A.B.C.D", each a little-endian uint16
//
// Readers that do not know an ID step over it by its size, as the ZIP
// format asks; ours (zip_directory.cpp) does, and so do Info-ZIP unzip and
// the engine, which takes the data's place from the local header. Setup.exe
// built before the field existed unpacks a versioned archive to the very
// same files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zipformat/byte_sink.h"
#include "zipformat/byte_source.h"
#include "zipformat/release_version.h"
#include "zipformat/zip_directory.h"

namespace zipformat {

constexpr uint16_t kReleaseExtraId = 0x4D52;
constexpr uint8_t kReleaseLayout = 1;
constexpr size_t kReleaseDataSize = 9;

// The whole extra field for `version`: ID, size and data, 13 bytes.
std::string ReleaseExtraField(const ReleaseVersion& version);

// The release in one entry's extra fields: nothing when none of them has
// our ID. Throws FormatError(kDamagedDirectory) when the fields do not add
// up to the area, or ours is there twice, with another size or layout.
std::optional<ReleaseVersion> ReleaseInExtraFields(std::string_view extra);

// The release of an archive, from its first central directory header:
// nothing when the archive has no entries or that header no release field.
// Throws FormatError(kDamagedDirectory) as ReleaseInExtraFields, and when
// that header cannot be read.
std::optional<ReleaseVersion> ReadArchiveRelease(ByteSource& source, const EndRecord& end);

// A whole central directory header (46 bytes, name, extra fields, comment)
// with the release field set to `version`: an earlier release field taken
// out, the new one after the other extra fields. Throws FormatError as
// ReleaseInExtraFields, and SetupError when the extra fields would grow past
// 65535 bytes.
std::string HeaderWithRelease(std::string_view header, const ReleaseVersion& version);

// Copies the archive `source` to `out` with the release set in its first
// central directory header: local headers and data byte for byte, the rest
// of the directory as it was, the end record's directory size changed to
// match and its comment kept. Throws SetupError for an archive with no
// entries, a Zip64 one, or one with bytes between its directory and its
// end record; FormatError when its directory cannot be read.
void CopyWithRelease(ByteSource& source, ByteSink& out, const ReleaseVersion& version);

}  // namespace zipformat
