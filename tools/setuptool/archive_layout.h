#pragma once
// What the wizard relies on finding in its archives, read from an archive's
// central directory with the names mapped as the engine writes them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/release_contract.h"
#include "zipformat/release_version.h"
#include "zipformat/zip_directory.h"

namespace tools {

// The program the desktop shortcut points at: the install folder, which
// main.zip and upgrade.zip are unpacked into, + this name.
inline const std::vector<std::string> kProgramFile = {platform::release::kProgramFileName};
// What makes a folder a data set, below the folder data.zip is unpacked into.
inline const std::vector<std::string> kDataSetMark = {platform::release::kDataSetMarkFolder,
                                                      platform::release::kDataSetMarkFile};

// The entries of the archive at `path`; throws SetupError when it is not a
// ZIP archive or its directory cannot be read.
std::vector<zipformat::ZipEntry> ReadArchiveEntries(const std::string& path);

// The release the archive at `path` carries (zipformat/zip_release.h), or
// none; throws SetupError when it is not a ZIP archive, its directory
// cannot be read or its release field is damaged.
std::optional<zipformat::ReleaseVersion> ArchiveReleaseOf(const std::string& path);

// Whether a file lands at `parts` below the folder the archive is unpacked
// into, names compared as Windows compares them: without regard to case.
bool HoldsFile(const std::vector<zipformat::ZipEntry>& entries,
               const std::vector<std::string>& parts);

// "GLOBAL/WINKEL.DAT"
std::string PathText(const std::vector<std::string>& parts);

struct LongestName {
  size_t length = 0;  // UTF-16 units, as the wizard measures paths
  std::string name;   // as written below the folder, "\" between folders
};
// The longest path an entry takes below the folder it is unpacked into.
// Entries the engine refuses to write are not counted.
LongestName LongestEntryName(const std::vector<zipformat::ZipEntry>& entries);

}  // namespace tools
