/*
 * Examines and converts catalogue texts without keeping any state. ContentTypeOf pulls one value
 * out of a header entry and DeclaresUtf8 judges that value. RemoveCr and CrBeforeLf convert line
 * ends in opposite directions. SameConversions runs PrintfConversions over a format and its
 * translation and compares the two lists.
 */
#include "platform/i18n/catalogue_text.h"

#include <cctype>

namespace platform {

namespace {

constexpr std::string_view kField = "Content-Type: ";
constexpr std::string_view kWhitespace = " \t\r\n\v\f";

// toupper is undefined for negative values other than EOF, so a char above 127 must pass through
// unsigned char.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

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
  // A character other than whitespace exists here, so find_last_not_of cannot return npos.
  return s.substr(first, s.find_last_not_of(kWhitespace) - first + 1);
}

}  // namespace

std::string ContentTypeOf(std::string_view header) {
  while (!header.empty()) {
    const auto end = header.find('\n');
    const std::string_view line = header.substr(0, end);
    if (StartsWithIgnoringCase(line, kField)) {
      return std::string(Trim(line.substr(kField.size())));
    }
    if (end == std::string_view::npos) break;
    // Steps over the LF as well, so each round starts on a fresh line and the loop ends.
    header.remove_prefix(end + 1);
  }
  return {};
}

bool DeclaresUtf8(std::string_view content_type) {
  std::string upper(content_type);
  for (char& c : upper) c = Upper(c);
  return upper.find("CHARSET=UTF-8") != std::string::npos;
}

std::string RemoveCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::string CrBeforeLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test looks at the input, not at out, so "\r\n" stays as it is while "\n\n" becomes
    // "\r\n\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

namespace {

// Flags, width, precision, argument positions and length modifiers.
constexpr std::string_view kModifiers = "-+ #0'123456789.*$hlLqjztI";
constexpr std::string_view kConversionChars = "diouxXeEfFgGaAcspnCS";

}  // namespace

std::optional<std::vector<std::string_view>> PrintfConversions(std::string_view format) {
  std::vector<std::string_view> conversions;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    // For "%-5s" the search skips "-" and "5" and stops at "s", index 3, giving a piece of four
    // characters. A space counts as a flag, so "100% sure" yields the conversion "% s".
    std::size_t end = format.find_first_not_of(kModifiers, i + 1);
    if (end == std::string_view::npos ||
        kConversionChars.find(format[end]) == std::string_view::npos) {
      return std::nullopt;
    }
    // The pieces are views into format, so they are valid only as long as its characters are.
    conversions.push_back(format.substr(i, end - i + 1));
    i = end;
  }
  return conversions;
}

bool SameConversions(std::string_view format, std::string_view translation) {
  const auto expected = PrintfConversions(format);
  // Order and spelling both count: "%s %d" does not match "%d %s", nor "%d" match "%i". A format
  // that cannot be parsed matches nothing, not even itself.
  return expected && expected == PrintfConversions(translation);
}

}  // namespace platform
