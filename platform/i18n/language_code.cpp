/*
 * Derives a language code from facts gathered beforehand, without asking the system itself.
 * FromSystem prefers the LANG value, then the pair of locale names, then the identifier table;
 * ChooseLanguage cuts the result at its first dot.
 */
#include "platform/i18n/language_code.h"

#include <algorithm>

namespace platform {

namespace {

struct LcidRow {
  std::uint32_t lcid;
  const char* code;
};

constexpr LcidRow kLcids[] = {
    {0x0413, "nl_NL"}, {0x0813, "nl_BE"}, {0x040C, "fr_FR"}, {0x080C, "fr_BE"}, {0x0C0C, "fr_CA"},
    {0x0409, "en_US"}, {0x0809, "en_GB"}, {0x0407, "de_DE"}, {0x0807, "de_CH"}, {0x0C07, "de_AT"},
    {0x0410, "it_IT"}, {0x0C0A, "es_ES"}, {0x0816, "pt_PT"}, {0x0416, "pt_BR"}, {0x0406, "da_DK"},
    {0x041D, "sv_SE"}, {0x0414, "nb_NO"}, {0x040B, "fi_FI"}, {0x0415, "pl_PL"}, {0x0405, "cs_CZ"},
    {0x040E, "hu_HU"}, {0x0419, "ru_RU"}, {0x0408, "el_GR"}, {0x041F, "tr_TR"}, {0x0411, "ja_JP"},
};

// The locale call gives two letters and the terminator.
constexpr int kTwoLetterResult = 3;

bool IsNorwegian(const std::string& language) {
  return language.size() == 2 && (language[0] == 'n' || language[0] == 'N') &&
         (language[1] == 'o' || language[1] == 'O');
}

std::string FromSystem(const LocaleFacts& facts) {
  if (!facts.lang_variable.empty()) return facts.lang_variable;
  // Both names must have come back as two letters; if either did not, the pair is dropped and the
  // identifier decides.
  if (facts.iso639_result == kTwoLetterResult && facts.iso3166_result == kTwoLetterResult) {
    // "no" becomes "nb", the code the table also uses for Norway, so "no" with "NO" gives "nb_NO".
    const std::string language = IsNorwegian(facts.iso639) ? "nb" : facts.iso639;
    return language + "_" + facts.iso3166;
  }
  return LanguageForLcid(facts.thread_lcid);
}

}  // namespace

std::string LanguageForLcid(std::uint32_t lcid) {
  for (const LcidRow& row : kLcids) {
    if (row.lcid == lcid) return row.code;
  }
  return "C";
}

std::string ChooseLanguage(const LocaleFacts& facts) {
  std::string code = FromSystem(facts);
  // "nl_NL.UTF-8" is cut at 5 to "nl_NL". Without a dot, min turns npos into the size, since erase
  // throws for a position past the end.
  code.erase(std::min(code.find('.'), code.size()));
  return code;
}

}  // namespace platform
