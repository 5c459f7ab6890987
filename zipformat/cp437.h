#pragma once
// Entry names without the UTF-8 flag are code page 437, the ZIP format's
// original character set.
#include <string>
#include <string_view>

namespace zipformat {

std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace zipformat
