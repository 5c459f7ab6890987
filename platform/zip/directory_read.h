#pragma once
// The component's own reading of an archive's central directory, done when
// ZipFileName is set. It uses the engine's reader, so both agree on what an
// archive holds.
#include <vector>

#include "engine/byte_source.h"
#include "engine/zip_directory.h"

enum class DirectoryStatus {
  kUnreadable,   // the file's end cannot be read: as good as missing
  kNoEndRecord,  // not a ZIP archive
  kDamaged,      // the end record is there, the directory cannot be read to its end
  kRead,
};

struct DirectoryRead {
  DirectoryStatus status = DirectoryStatus::kUnreadable;
  std::vector<ZipEntry> entries;  // empty unless status is kRead
};

DirectoryRead ReadArchiveDirectory(ByteSource& source);

