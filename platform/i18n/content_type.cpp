/*
 * Finds the Content-Type value in a header text and tests it for UTF-8. ContentTypeOf walks the
 * lines up to the first match, and its result is what DeclaresUtf8 expects.
 */
#include "platform/i18n/content_type.h"

#include <cctype>

namespace {

constexpr std::string_view kField = "Content-Type: ";
constexpr std::string_view kWhitespace = " \t\r\n\v\f";

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool StartsWithIgnoringCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(line[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kWhitespace) - first + 1);
}

}  // namespace

std::string ContentTypeOf(std::string_view header) {
  while (!header.empty()) {
    const auto end = header.find('\n');
    // On a last line without LF, end is npos and substr takes the rest.
    const std::string_view line = header.substr(0, end);
    if (StartsWithIgnoringCase(line, kField)) {
      // Trimming also removes the CR that a CR LF line end leaves behind.
      return std::string(Trim(line.substr(kField.size())));
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

bool DeclaresUtf8(std::string_view content_type) {
  std::string upper(content_type);
  for (char& c : upper) c = Upper(c);
  // Matches anywhere in the value, but without spaces: "charset = utf-8" is not recognised.
  return upper.find("CHARSET=UTF-8") != std::string::npos;
}
