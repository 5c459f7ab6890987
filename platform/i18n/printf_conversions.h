#pragma once
// The conversions of a printf format, to compare a format with its translation.
#include <optional>
#include <string_view>
#include <vector>

// Each conversion as written ("%d", "%.8x", "%-5s"), in order; "%%" is not
// one. Nothing when a "%" starts no complete conversion.
std::optional<std::vector<std::string_view>> PrintfConversions(std::string_view format);

// Whether `translation` may stand in for `format` in a printf call.
bool SameConversions(std::string_view format, std::string_view translation);
