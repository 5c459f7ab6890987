#pragma once
// Checks and conversions of the texts a catalogue holds: the charset its
// header entry declares, the line ends of its messages, and the printf
// conversions a translation must keep.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value of the first header line that starts with "Content-Type: " in any
// case, trimmed; empty when there is no such line.
std::string ContentTypeOf(std::string_view header);

// Whether that value declares UTF-8 ("charset=utf-8" in any case).
bool DeclaresUtf8(std::string_view content_type);

// Line ends of message texts: catalogues hold LF, the boxes want CR LF.
// The text without any CR.
std::string RemoveCr(std::string_view text);

// The text with a CR before every LF that does not already follow one.
std::string CrBeforeLf(std::string_view text);

// Each conversion of a printf format as written ("%d", "%.8x", "%-5s"), in
// order; "%%" is not one. Nothing when a "%" starts no complete conversion.
std::optional<std::vector<std::string_view>> PrintfConversions(std::string_view format);

// Whether `translation` may stand in for `format` in a printf call.
bool SameConversions(std::string_view format, std::string_view translation);

}  // namespace platform
