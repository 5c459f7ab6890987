#pragma once
// Line ends of message texts: catalogues hold LF, the boxes want CR LF.
#include <string>
#include <string_view>

// The text without any CR.
std::string RemoveCr(std::string_view text);

// The text with a CR before every LF that does not already follow one.
std::string CrBeforeLf(std::string_view text);
