/*
 * Opens a downloaded archive and, given a key, verifies its signature through that same open file,
 * which is then handed to the caller. With a key the result is either an open, verified archive or
 * an exception.
 */
#include "transfer/archive_check.h"

#include "platform/base/files.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/i18n/translate.h"
#include "platform/signature/archive_verify.h"

using platform::Format;
using platform::SetupError;
using platform::TranslateFormat;

namespace transfer {

namespace {

constexpr char kRefused[] =
    "Het bestand %s is niet door de uitgever ondertekend of is onderweg gewijzigd.";

}  // namespace

std::unique_ptr<zipformat::InputFile> CheckArchiveSignature(const platform::PublicKeyP256* key,
                                                            const std::string& publishedName,
                                                            const std::string& archivePath) {
  std::unique_ptr<zipformat::InputFile> held;
  try {
    held = std::make_unique<zipformat::InputFile>(archivePath);
  } catch (const std::exception&) {
    // Without a key a failed open gives null. With one, held stays empty and the code below treats
    // the archive as refused.
    if (!key) return nullptr;
  }
  if (!key || (held && platform::VerifyArchiveWithSystem(*held, publishedName, *key) ==
                           platform::SignatureVerdict::kValid))
    return held;
  // The file is closed before it is removed, since the open hold itself can stand in the way of
  // the deletion.
  held.reset();
  platform::RemoveFile(archivePath);
  throw SetupError(
      Format(TranslateFormat(kRefused).c_str(), platform::FileNamePart(archivePath).c_str()));
}

}  // namespace transfer
