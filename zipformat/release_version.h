#pragma once
// The version of a release of the archives, "A.B.C.D": four numbers from 0
// to 65535, compared number by number from the left. The archives carry it
// (zipformat/zip_release.h), setuptool writes it, and the wizard compares it
// with the release installed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zipformat {

struct ReleaseVersion {
  std::array<uint16_t, 4> parts{};

  // Exactly four decimal numbers from 0 to 65535 separated by dots, nothing
  // else: no sign, no blank, no empty part and no more than five digits.
  static std::optional<ReleaseVersion> Parse(std::string_view text);
  // "A.B.C.D", each number without leading zeros.
  std::string Text() const;
};

// "2.1.0.7", or "none".
std::string ReleaseText(const std::optional<ReleaseVersion>& release);

inline bool operator==(const ReleaseVersion& a, const ReleaseVersion& b) {
  return a.parts == b.parts;
}
inline bool operator!=(const ReleaseVersion& a, const ReleaseVersion& b) { return !(a == b); }
inline bool operator<(const ReleaseVersion& a, const ReleaseVersion& b) {
  return a.parts < b.parts;
}
inline bool operator>(const ReleaseVersion& a, const ReleaseVersion& b) { return b < a; }
inline bool operator<=(const ReleaseVersion& a, const ReleaseVersion& b) { return !(b < a); }
inline bool operator>=(const ReleaseVersion& a, const ReleaseVersion& b) { return !(a < b); }

}  // namespace zipformat
