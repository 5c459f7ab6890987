#pragma once
// UTF-8 <-> UTF-16 conversion for the portable core. Invalid input is
// replaced by U+FFFD rather than rejected: these texts are for display.
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

#ifdef _WIN32
// wchar_t is 16 bits on Windows; these are the forms the wide API takes.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
#endif

}  // namespace platform
