#pragma once
// Signing an archive in place (on the build machine).
#include <string>

#include "platform/signature/openssl_keys.h"

namespace platform {

enum class ReplacedComment { kNone, kSignature, kOtherText };

// Writes the signature comment over whatever comment the archive had,
// signing it for the name it will be published under ("main.zip"): the new
// archive is written beside it and renamed over it once complete. Throws
// SetupError when the name cannot be published, or the file is not a ZIP
// archive ending in its end record (and comment) or cannot be rewritten.
ReplacedComment SignArchiveFile(const PrivateKeyP256& key, const std::string& path,
                                const std::string& publishedName);

// The name a file is published under unless told otherwise: its own.
std::string FileNameOf(const std::string& path);

}  // namespace platform
