#pragma once
// Catalogues made by msgfmt at build time, and the .po texts they came from.
#include <fstream>
#include <iterator>
#include <string>

inline std::string FixturePath(const std::string& name) { return I18N_FIXTURES + name; }

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadFixture(const std::string& name) { return ReadBytes(FixturePath(name)); }

inline const std::string kMainCatalogue = "locale/nl_BE/LC_MESSAGES/default.mo";
inline const std::string kFallbackCatalogue = "locale/nl/LC_MESSAGES/default.mo";
