#pragma once
// The component's own reading of an archive's central directory, done when
// ZipFileName is set. It uses the format code the engine reads with, so
// both agree on what an archive holds.
#include <string>
#include <vector>

#include "zipformat/byte_source.h"
#include "zipformat/zip_directory.h"

namespace platform {

enum class DirectoryStatus {
  kUnreadable,   // the file cannot be opened or read: as good as missing
  kNoEndRecord,  // not a ZIP archive
  kDamaged,      // the end record is there, the directory cannot be read to its end
  kRead,
};

struct DirectoryRead {
  DirectoryStatus status = DirectoryStatus::kUnreadable;
  std::vector<zipformat::ZipEntry> entries;  // empty unless status is kRead
};

DirectoryRead ReadArchiveDirectory(zipformat::ByteSource& source);
// The same for a file, which is closed again before this returns; a file
// that cannot be opened reads as kUnreadable.
DirectoryRead ReadArchiveFile(const std::string& path);

}  // namespace platform
