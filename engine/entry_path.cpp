#include "engine/entry_path.h"

#include <cctype>

#include "engine/engine_error.h"
#include "platform/base/format.h"
#include "platform/zip/engine_abi.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices in every folder and
// with any extension.
bool IsDeviceName(std::string_view part) {
  std::string stem;
  for (const char c : part.substr(0, part.find('.')))
    stem.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// Windows drops trailing dots and blanks, so "..." or ".. " could still
// mean the parent folder; such parts are refused outright.
bool IsUnsafePart(std::string_view part) {
  if (part == ".." || part.back() == '.' || part.back() == ' ') return true;
  for (const char c : part) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' ||
        c == '*')
      return true;
  }
  return IsDeviceName(part);
}

[[noreturn]] void Refuse(std::string_view name) {
  throw EngineError(DZ_E_UNSAFE_NAME,
                    Format("Refused %.*s: the name would land outside the base folder",
                           static_cast<int>(name.size()), name.data()));
}

}  // namespace

std::vector<std::string> EntryPathParts(std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) Refuse(name);
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (IsUnsafePart(part)) Refuse(name);
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  if (parts.empty() && !IsSeparator(name.back())) Refuse(name);
  return parts;
}
