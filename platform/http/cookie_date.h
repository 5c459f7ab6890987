#pragma once
// Dates of the "Expires" cookie attribute, read the lenient way that
// RFC 6265 (section 5.1.1) prescribes for user agents.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Seconds since 1970-01-01 00:00:00 UTC, or nothing when the text is not a date.
std::optional<int64_t> ParseCookieDate(std::string_view text);

}  // namespace platform
