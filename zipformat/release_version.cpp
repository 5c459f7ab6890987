/*
 * Converts release versions between text and four numbers, rejecting text that does not match the
 * form completely.
 */
#include "zipformat/release_version.h"

namespace zipformat {

std::optional<ReleaseVersion> ReleaseVersion::Parse(std::string_view text) {
  ReleaseVersion version;
  size_t at = 0;
  for (size_t i = 0; i < version.parts.size(); ++i) {
    if (i > 0) {
      if (at == text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    const size_t start = at;
    uint32_t value = 0;
    // Five digits keep value at 99999 or less, so it cannot overflow. A sixth digit stays unread
    // and then fails as a missing dot or as trailing text.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 5)
      value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
    if (at == start || value > 0xFFFF) return std::nullopt;
    version.parts[i] = static_cast<uint16_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return version;
}

std::string ReleaseVersion::Text() const {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
         std::to_string(parts[2]) + "." + std::to_string(parts[3]);
}

std::string ReleaseText(const std::optional<ReleaseVersion>& release) {
  return release ? release->Text() : "none";
}

}  // namespace zipformat
