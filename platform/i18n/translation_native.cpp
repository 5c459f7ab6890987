// InitTranslation for the native build, where the setup's core is tested.
#include <cstdlib>
#include <filesystem>

#include "platform/i18n/language_code.h"
#include "platform/i18n/std_catalogue_host.h"
#include "platform/i18n/translate.h"
#include "platform/i18n/text_domain.h"

namespace platform {

namespace {

std::string ProgramFolder() {
  std::error_code ec;
  // If the link cannot be read, "./" makes the catalogue folder "./locale/", which is relative to
  // the working directory.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : exe.parent_path().string() + "/";
}

}  // namespace

void InitTranslation() {
  LocaleFacts facts;
  // An unset LANG gives null, which must not reach a string assignment; lang_variable then keeps
  // its initial value.
  if (const char* lang = std::getenv("LANG")) facts.lang_variable = lang;
  BindTranslation(std::make_unique<TextDomain>(std::make_unique<StdCatalogueHost>(),
                                               ProgramFolder() + "locale/", ChooseLanguage(facts),
                                               '/'));
}

}  // namespace platform
