/*
 * Lists the conversions in a printf format and compares two formats by those lists.
 * SameConversions needs both texts to parse and to hold equal pieces in equal order.
 */
#include "platform/i18n/printf_conversions.h"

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
      // Skips the second "%", which would otherwise be taken for the start of a conversion.
      ++i;
      continue;
    }
    std::size_t end = format.find_first_not_of(kModifiers, i + 1);
    if (end == std::string_view::npos ||
        kConversionChars.find(format[end]) == std::string_view::npos) {
      return std::nullopt;
    }
    conversions.push_back(format.substr(i, end - i + 1));
    // Resumes after the conversion character, so "%d%s" gives two pieces.
    i = end;
  }
  return conversions;
}

bool SameConversions(std::string_view format, std::string_view translation) {
  const auto expected = PrintfConversions(format);
  return expected && expected == PrintfConversions(translation);
}
