/*
 * Checks which language code ChooseLanguage derives from facts passed in as a struct, so the
 * result does not depend on the settings of the machine running the test.
 */
#include "platform/i18n/language_code.h"

#include <gtest/gtest.h>

using platform::ChooseLanguage;
using platform::LocaleFacts;

namespace {

struct LanguageCase {
  LocaleFacts facts;
  const char* expected;
};

// The other facts all say German, so a row that wrongly fell through would show de_DE. Even
// ".UTF-8", cut at its first dot to nothing, must stay empty.
LocaleFacts Lang(const char* value) { return {value, "de", 3, "DE", 3, 0x0407}; }
LocaleFacts Locale(const char* language, int language_result, const char* country,
                   int country_result, std::uint32_t lcid) {
  return {"", language, language_result, country, country_result, lcid};
}

// A locale result of 3 means two characters plus one; "fil" with 4 is passed over and 0x0813 gives
// nl_BE. An LCID without a match ends in "C".
const LanguageCase kCases[] = {
    {Lang("nl_BE.UTF-8"), "nl_BE"},
    {Lang("fr_FR"), "fr_FR"},
    {Lang("de_DE@euro"), "de_DE@euro"},
    {Lang("en.ISO8859-1.x"), "en"},
    {Lang(".UTF-8"), ""},
    {Locale("nl", 3, "BE", 3, 0x0409), "nl_BE"},
    {Locale("no", 3, "NO", 3, 0), "nb_NO"},
    {Locale("NO", 3, "NO", 3, 0), "nb_NO"},
    {Locale("nn", 3, "NO", 3, 0), "nn_NO"},
    {Locale("fil", 4, "PH", 3, 0x0813), "nl_BE"},  // three-letter language
    {Locale("es", 3, "419", 4, 0x040C), "fr_FR"},  // three-character region
    {Locale("", 0, "", 0, 0x0413), "nl_NL"},       // locale calls failed
    {Locale("", 0, "", 0, 0x080C), "fr_BE"},
    {Locale("", 0, "", 0, 0x0000), "C"},
    {Locale("", 0, "", 0, 0x0C13), "C"},
};

TEST(ChooseLanguage, FollowsLangThenLocaleThenThreadLcid) {
  for (const LanguageCase& c : kCases) {
    EXPECT_EQ(ChooseLanguage(c.facts), c.expected)
        << "LANG=" << c.facts.lang_variable << " locale=" << c.facts.iso639 << "_"
        << c.facts.iso3166 << " lcid=" << std::hex << c.facts.thread_lcid;
  }
}

}  // namespace
