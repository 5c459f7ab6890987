// Each test runs in its own process with the LANG its CTest entry sets.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"

using platform::InitTranslation;
using platform::Narrow;
using platform::ResourceText;
using platform::SetupError;
using platform::TranslateText;
using platform::Widen;

namespace {

// Takes the running program's path, cuts it after its last backslash and adds the catalogue's
// place below it: C:\t\x.exe with fr_LU gives C:\t\locale\fr_LU\LC_MESSAGES\default.mo. The tests
// compare this text inside error messages, so it has to match the path the lookup reports
// character for character.
std::string CatalogueBesideProgram(const std::string& language) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  folder.erase(folder.rfind(L'\\') + 1);
  return Narrow(folder) + "locale\\" + language + "\\LC_MESSAGES\\default.mo";
}

// A lookup that does not throw gives "no error", which then shows up as a plain mismatch in the
// caller's comparison.
std::string ErrorOfLookup(const char* text) {
  try {
    TranslateText(text);
  } catch (const SetupError& e) {
    return e.what();
  }
  return "no error";
}

TEST(Translation, FullCode) {
  InitTranslation();
  EXPECT_EQ(TranslateText("WAARSCHUWING"), "AVERTISSEMENT");
  EXPECT_EQ(TranslateText("Bent u zeker ?"), "Êtes-vous sûr ?");
  EXPECT_EQ(ResourceText("Cannot create file %s"), "Impossible de créer le fichier %s");
  EXPECT_EQ(ResourceText("Error %d: %s"), "Error %d: %s");
}

TEST(Translation, TwoLetterFallback) {
  InitTranslation();
  EXPECT_EQ(TranslateText("WAARSCHUWING"), "LET OP");
  // A text without a translation in the catalogue comes back unchanged, not empty.
  EXPECT_EQ(TranslateText("Bent u zeker ?"), "Bent u zeker ?");
}

TEST(Translation, NoCatalogue) {
  InitTranslation();
  EXPECT_EQ(TranslateText("WAARSCHUWING"), "WAARSCHUWING");
  EXPECT_EQ(TranslateText("De installatie is niet voltooid."), "De installatie is niet voltooid.");
}

TEST(Translation, LockedCatalogue) {
  const std::string name = CatalogueBesideProgram("fr_LU");
  // Share mode 0 refuses further opens of the file while this handle lives, which is what makes
  // the lookup fail.
  HANDLE lock = CreateFileW(Widen(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  InitTranslation();
  EXPECT_EQ(ErrorOfLookup("WAARSCHUWING"), "Cannot open file " + name);
  CloseHandle(lock);
  // Same process, lock gone: the failed open must not have been remembered.
  EXPECT_EQ(TranslateText("WAARSCHUWING"), "AVERTISSEMENT");
}

TEST(Translation, EmptyCatalogue) {
  InitTranslation();
  const std::string name = CatalogueBesideProgram("em_EM");
  EXPECT_EQ(ErrorOfLookup("WAARSCHUWING"), "Cannot create memory map on file " + name);
  // Asked twice because the failure must be reported again, not turned into an untranslated text.
  EXPECT_EQ(ErrorOfLookup("WAARSCHUWING"), "Cannot create memory map on file " + name);
}

}  // namespace
