#include "platform/zip/directory_read.h"

#include <memory>
#include <optional>

namespace platform {

DirectoryRead ReadArchiveDirectory(zipformat::ByteSource& source) {
  DirectoryRead read;
  std::optional<zipformat::EndRecord> end;
  try {
    end = zipformat::FindEndRecord(source);
  } catch (const zipformat::FormatError& e) {
    // An unusable end record is still an end record; a failed read of the
    // tail tells nothing about the archive.
    read.status = e.fault() == zipformat::Fault::kDamagedDirectory ? DirectoryStatus::kDamaged
                                                                   : DirectoryStatus::kUnreadable;
    return read;
  } catch (...) {
    return read;  // no memory for the tail: as unreadable
  }
  if (!end) {
    read.status = DirectoryStatus::kNoEndRecord;
    return read;
  }
  try {
    read.entries = zipformat::ReadCentralDirectory(source, *end);
    read.status = DirectoryStatus::kRead;
  } catch (...) {
    // Whatever stops the read, the format, the memory or a size beyond what
    // this build can hold, the directory cannot be read to its end; nothing
    // of it may escape the component.
    read.status = DirectoryStatus::kDamaged;
  }
  return read;
}

DirectoryRead ReadArchiveFile(const std::string& path) {
  std::unique_ptr<zipformat::InputFile> file;
  try {
    file = std::make_unique<zipformat::InputFile>(path);
  } catch (...) {
    return {};  // cannot be opened
  }
  return ReadArchiveDirectory(*file);
}

}  // namespace platform
