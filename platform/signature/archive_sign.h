#pragma once
// Signing an archive in place (on the build machine).
#include <string>

#include "platform/signature/openssl_keys.h"

enum class ReplacedComment { None, Signature, OtherText };

// Writes the signature comment over whatever comment the archive had:
// the new archive is written beside it and renamed over it once complete.
// Throws SetupError when the file is not a ZIP archive ending in its end
// record (and comment) or cannot be rewritten.
ReplacedComment SignArchiveFile(const PrivateKeyP256& key, const std::string& path);
