#pragma once
// The status code of an answer's status line.
#include <string_view>

// The text after the first blank, leading blanks skipped, up to the next
// blank, read as a decimal number; -1 when it is not one.
int StatusCodeOf(std::string_view statusLine);
