#pragma once
// Packing a folder into an archive the engine reads, with the format code
// the engine reads it with: what `setuptool pack` and `setuptool release`
// upload.
#include <cstddef>
#include <optional>
#include <string>

#include "zipformat/release_version.h"

namespace tools {

// Packs every folder and regular file below `folder` into `archive`, names
// in order, Deflate with traditional encryption under `password`: what
// WalkFolder finds, so a link is packed under its own name as what it
// leads to, and a link that leads nowhere or round in a circle fails the
// pack before anything is written. Other kinds of file are left out, each
// named on stderr. The archive is written beside its place and renamed
// there once complete; an archive lying inside the folder is not packed
// into itself. With a release, the archive carries it (zipformat/
// zip_release.h). Returns the number of entries; throws on any failure,
// leaving an earlier archive as it was.
size_t PackFolder(const std::string& password, const std::string& archive,
                  const std::string& folder,
                  const std::optional<zipformat::ReleaseVersion>& release = std::nullopt);

}  // namespace tools
