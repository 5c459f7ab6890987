/*
 * Reads an archive's release and digest, then decides from the release alone whether it may be
 * installed.
 */
#include "transfer/release_check.h"

#include "platform/signature/archive_digest.h"
#include "zipformat/format_error.h"
#include "zipformat/zip_directory.h"
#include "zipformat/zip_release.h"

namespace transfer {

ArchiveIdentity IdentifyArchive(zipformat::ByteSource& archive) {
  ArchiveIdentity identity;
  // An archive whose directory cannot be found carries no release; the
  // extraction reports what is wrong with it.
  if (const std::optional<zipformat::EndRecord> end = zipformat::FindEndRecord(archive)) {
    // Only the release field is forgiven here; a FormatError from FindEndRecord above passes to
    // the caller, and no digest is computed.
    try {
      identity.release = zipformat::ReadArchiveRelease(archive, *end);
    } catch (const zipformat::FormatError&) {
      identity.releaseDamaged = true;
    }
  }
  identity.sha256 = platform::Sha256Text(archive);
  return identity;
}

std::optional<ReleaseRefusal> RefusedRelease(
    const std::optional<zipformat::ReleaseVersion>& installed, const ArchiveIdentity& archive,
    const std::optional<zipformat::ReleaseVersion>* mainRelease) {
  if (mainRelease) {
    if (archive.release != *mainRelease) return ReleaseRefusal::kMixed;
    return std::nullopt;
  }
  if (!installed) return std::nullopt;
  if (!archive.release) return ReleaseRefusal::kNone;
  if (*archive.release < *installed) return ReleaseRefusal::kOlder;
  return std::nullopt;
}

}  // namespace transfer
