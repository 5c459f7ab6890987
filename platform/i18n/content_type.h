#pragma once
// The charset test a catalogue's header entry must pass.
#include <string>
#include <string_view>

// Value of the first header line that starts with "Content-Type: " in any
// case, trimmed; empty when there is no such line.
std::string ContentTypeOf(std::string_view header);

// Whether that value declares UTF-8 ("charset=utf-8" in any case).
bool DeclaresUtf8(std::string_view content_type);
