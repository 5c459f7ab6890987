#pragma once
// Which language's catalogue to use, decided once at program start.
#include <cstdint>
#include <string>

namespace platform {

// What the system says about the user's language, gathered by the platform.
struct LocaleFacts {
  std::string lang_variable;  // value of LANG; empty when unset
  std::string iso639;         // the user locale's language name, as read
  int iso639_result = 0;      // characters the locale call gave, terminator included
  std::string iso3166;        // the user locale's country name, as read
  int iso3166_result = 0;
  std::uint32_t thread_lcid = 0;  // Windows locale identifier of the thread
};

// "nl_BE" and the like; "C" when nothing is known.
std::string ChooseLanguage(const LocaleFacts& facts);

// The code for a Windows locale identifier, or "C" for one not in the table.
std::string LanguageForLcid(std::uint32_t lcid);

}  // namespace platform
