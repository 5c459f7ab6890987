#pragma once
// What an archive is, once its signature has been checked: the release it
// carries and its SHA-256, for the log and the install record; and the rule
// that keeps a till from ever going back to an older release, or to main.zip
// of one release beside upgrade.zip of another.
#include <optional>
#include <string>

#include "zipformat/byte_source.h"
#include "zipformat/release_version.h"

namespace transfer {

struct ArchiveIdentity {
  std::optional<zipformat::ReleaseVersion> release;  // none carried
  bool releaseDamaged = false;                       // a release field that cannot be read: none
  std::string sha256;                                // 64 lower-case hex digits
};

// Reads both from the archive. Throws SetupError when it cannot be read.
ArchiveIdentity IdentifyArchive(zipformat::ByteSource& archive);

// Why a program archive's release may not be installed.
enum class ReleaseRefusal {
  kOlder,  // older than the release installed
  kNone,   // carries none, while a release is installed
  kMixed,  // upgrade.zip of another release than main.zip
};

// The rule, for a Setup.exe with a publisher key (without one nothing
// vouches for a release, and nothing is refused). `installed` is the
// release the install record names; `mainRelease` is null for main.zip
// itself, else main.zip's release (upgrade.zip must carry the same; a
// damaged field counts as none).
std::optional<ReleaseRefusal> RefusedRelease(
    const std::optional<zipformat::ReleaseVersion>& installed, const ArchiveIdentity& archive,
    const std::optional<zipformat::ReleaseVersion>* mainRelease);

}  // namespace transfer
