#pragma once
// The shell link and registry calls of this component take ANSI texts (the
// system code page); the rest of the setup speaks UTF-8. These convert at
// that boundary and handle paths byte-wise, aware of double-byte code pages.
#include <windows.h>

#include <string>
#include <string_view>

std::string Utf8ToAnsi(std::string_view utf8);
std::wstring AnsiToWide(std::string_view ansi);

// Appends "\" unless the text already ends with one; "" becomes "\". A 0x5C
// that is the trail byte of a double-byte character is not a backslash.
std::string AddTrailingBackslash(std::string ansi, UINT codePage = CP_ACP);

// The text up to and including its last "\" or ":", or "" when it has none.
std::string FolderPart(const std::string& ansi, UINT codePage = CP_ACP);
