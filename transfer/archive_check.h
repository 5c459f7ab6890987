#pragma once
// The publisher's signature on a downloaded archive, checked before the ZIP
// component opens it. A build without a publisher key checks nothing.
#include <string>

#include "platform/signature/signature_layout.h"

// The key this program was built with, or null (an empty
// SETUP_PUBLISHER_KEY_FILE). Defined by the generated publisher_key source
// that the program links.
const PublicKeyP256* BuiltInPublisherKey();

// With a key, an archive whose signature is missing, made with another key
// or for another name than publishedName (the name it was fetched under),
// or not matching its bytes is deleted (it was never trusted and is never
// unpacked) and SetupError "Het bestand <name> is niet door de uitgever
// ondertekend of is onderweg gewijzigd." (looked up) is raised. Without a
// key it does nothing.
void CheckArchiveSignature(const PublicKeyP256* key, const std::string& publishedName,
                           const std::string& archivePath);

inline void CheckArchiveSignature(const std::string& publishedName,
                                  const std::string& archivePath) {
  CheckArchiveSignature(BuiltInPublisherKey(), publishedName, archivePath);
}
