#pragma once
// release.txt: what `setuptool release` made, beside the archives, so that
// `setuptool check-server` (or sha256sum) can tell whether a server holds
// exactly those archives.
//
//   # setuptool release
//   date: 2026-12-15T19:06:01Z
//   key: 24b71a0e31b1b74b
//   version: 2.1.0.7       (only when the archives carry their release)
//   main.zip: size=12345 entries=12 sha256=<64 lower-case hex digits>
//   upgrade.zip: ...
//   data.zip: ...
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/release_contract.h"
#include "zipformat/release_version.h"

namespace tools {

// The archives of a release, in the order the wizard fetches them.
inline const std::vector<std::string> kReleaseArchives(platform::release::kArchives.begin(),
                                                       platform::release::kArchives.end());

struct ArchiveRecord {
  std::string name;
  uint64_t size = 0;
  uint64_t entries = 0;
  std::string sha256;
};

struct ReleaseRecord {
  std::string date;   // UTC, "2026-12-15T19:06:01Z"
  std::string keyId;  // 16 lower-case hex digits
  // The release the three archives carry; none in a release.txt written
  // before archives carried it, or made without --version.
  std::optional<zipformat::ReleaseVersion> version;
  std::vector<ArchiveRecord> archives;

  const ArchiveRecord* Find(const std::string& name) const;
};

std::string FormatReleaseRecord(const ReleaseRecord& record);

// Reads release.txt; blank lines and "#" lines are passed over, a line end
// may be CR LF. Throws SetupError naming the line that does not fit, and
// when one of the three archives is missing.
ReleaseRecord ParseReleaseRecord(const std::string& text);
ReleaseRecord ReadReleaseRecordFile(const std::string& path);

// Now, UTC, as release.txt writes it.
std::string UtcNowText();

}  // namespace tools
