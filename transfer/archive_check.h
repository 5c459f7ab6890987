#pragma once
// The publisher's signature on a downloaded archive, checked before the ZIP
// component opens it. A build without a publisher key checks nothing.
#include <memory>
#include <string>

#include "engine/file_system.h"
#include "platform/signature/signature_layout.h"

namespace transfer {

// The key this program was built with, or null (an empty
// SETUP_PUBLISHER_KEY_FILE). Defined by the generated publisher_key source
// that the program links.
const PublicKeyP256* BuiltInPublisherKey();

// Opens the downloaded archive and holds it, shared for reading only, so
// that from here on no other program or account can write, rename or
// delete it; with a key, checks through that handle that it is signed for
// publishedName, the name it was fetched under. The caller keeps the hold
// until the extraction has returned (ExtractArchive takes it), so what is
// unpacked is what was checked.
//
// With a key, an archive whose signature is missing, made with another key
// or for another name, or not matching its bytes, is let go and deleted (it
// was never trusted and is never unpacked) and SetupError "Het bestand
// <name> is niet door de uitgever ondertekend of is onderweg gewijzigd."
// (looked up) is raised. Without a key nothing is checked, and an archive
// that cannot be opened gives no hold (the extraction reports it).
[[nodiscard]] std::unique_ptr<InputFile> CheckArchiveSignature(const PublicKeyP256* key,
                                                               const std::string& publishedName,
                                                               const std::string& archivePath);

[[nodiscard]] inline std::unique_ptr<InputFile> CheckArchiveSignature(
    const std::string& publishedName, const std::string& archivePath) {
  return CheckArchiveSignature(BuiltInPublisherKey(), publishedName, archivePath);
}

}  // namespace transfer
