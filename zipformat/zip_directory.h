#pragma once
// An archive's table of contents: the end-of-central-directory record and
// the central directory's entries, Zip64 included. The engine extracts
// through it, and the ZIP component reads it itself when an archive is
// named, so neither trusts a local header on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zipformat/byte_source.h"

namespace zipformat {

struct EndRecord {
  uint64_t entry_count = 0;
  uint64_t directory_offset = 0;
  uint64_t directory_size = 0;
};

struct ZipEntry {
  std::string name;      // UTF-8, decoded from UTF-8 (flag bit 11) or CP437
  std::string raw_name;  // the bytes as stored, to compare with the local header
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t mod_time = 0;  // MS-DOS time and date, local time
  uint16_t mod_date = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;  // the encryption header included
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;

  bool IsFolder() const;
  bool IsEncrypted() const;
};

// Finds the end record, searching back over a trailing comment. Returns
// nothing when there is none: the source is not a ZIP archive. Throws
// FormatError(kDamagedDirectory) when the record is there but unusable: split
// over several disks, a damaged Zip64 part, or a directory outside the file.
std::optional<EndRecord> FindEndRecord(ByteSource& source);

// Reads all entries of the central directory; throws
// FormatError(kDamagedDirectory) when it cannot be read to its end.
std::vector<ZipEntry> ReadCentralDirectory(ByteSource& source, const EndRecord& end);

}  // namespace zipformat
