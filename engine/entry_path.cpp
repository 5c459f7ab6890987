#include "engine/entry_path.h"

#include <cctype>

#include "engine/engine_error.h"
#include "platform/base/format.h"
#include "engine/engine_abi.h"

using platform::Format;

namespace engine {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, and COM or LPT followed by a digit or
// by a superscript one, two or three, name devices in every folder and with
// any extension. Windows drops the blanks before the extension, and sees the
// decoded name, so the superscripts are compared as UTF-8.
bool IsDeviceName(std::string_view part) {
  std::string stem;
  for (const char c : part.substr(0, part.find('.')))
    stem.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (stem == device) return true;
  if (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0) return false;
  const std::string_view number = std::string_view(stem).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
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

bool IsSafeNamePart(std::string_view part) {
  return !part.empty() && part != "." && !IsUnsafePart(part);
}

// The copy's path is never longer than the entry's own, in bytes or in
// UTF-16 units.
std::string TempName(std::string_view name, int n) {
  static const char kLeads[] = "~_-";
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string mark(1, kLeads[n % 3]);
  for (n /= 3; n > 0; n /= 36) mark += kDigits[n % 36];
  // Whole characters are replaced, never part of one.
  size_t cut = 0;
  for (size_t replaced = 0; replaced < mark.size(); ++replaced) {
    if (cut == name.size()) return {};
    do ++cut;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80);
  }
  return mark + std::string(name.substr(cut));
}

}  // namespace engine
