#include "platform/zip/directory_read.h"

#include <new>
#include <optional>

#include "engine/engine_error.h"
#include "engine/file_system.h"
#include "platform/zip/engine_abi.h"

DirectoryRead ReadArchiveDirectory(ByteSource& source) {
  DirectoryRead read;
  std::optional<EndRecord> end;
  try {
    end = FindEndRecord(source);
  } catch (const EngineError& e) {
    // An unusable end record is still an end record; a failed read of the
    // tail tells nothing about the archive.
    read.status = e.code() == DZ_E_DIRECTORY ? DirectoryStatus::kDamaged
                                             : DirectoryStatus::kUnreadable;
    return read;
  }
  if (!end) {
    read.status = DirectoryStatus::kNoEndRecord;
    return read;
  }
  try {
    read.entries = ReadCentralDirectory(source, *end);
    read.status = DirectoryStatus::kRead;
  } catch (const EngineError&) {
    read.status = DirectoryStatus::kDamaged;
  } catch (const std::bad_alloc&) {
    // A directory too large to hold cannot be read to its end either.
    read.status = DirectoryStatus::kDamaged;
  }
  return read;
}

DirectoryRead ReadArchiveFile(const std::string& path) {
  try {
    InputFile file(path);
    return ReadArchiveDirectory(file);
  } catch (const EngineError&) {
    return {};  // cannot be opened
  }
}
