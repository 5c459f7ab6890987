#include "transfer/archive_check.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/i18n/translate.h"
#include "platform/signature/archive_verify.h"

namespace {

constexpr char kRefused[] =
    "Het bestand %s is niet door de uitgever ondertekend of is onderweg gewijzigd.";

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<InputFile> CheckArchiveSignature(const PublicKeyP256* key,
                                                 const std::string& publishedName,
                                                 const std::string& archivePath) {
  std::unique_ptr<InputFile> held;
  try {
    held = std::make_unique<InputFile>(archivePath);
  } catch (const std::exception&) {
    if (!key) return nullptr;
  }
  if (!key ||
      (held && VerifyArchiveWithSystem(*held, publishedName, *key) == SignatureVerdict::Valid))
    return held;
  held.reset();
  platform::RemoveFile(archivePath);
  throw SetupError(Format(TranslateFormat(kRefused).c_str(), FileName(archivePath).c_str()));
}
