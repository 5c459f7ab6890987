#pragma once
// printf-style formatting into std::string, for the message formats of the
// components ("Socket Error # %d\r\n%s", "Cannot create file %s", ...).
#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
Format(const char* fmt, ...);

// The text with "." appended, unless it is empty or already ends in a
// character of code 0x2E or below (".", "!", ")", "-", a blank ...): an
// error's own text as a box shows it.
std::string WithClosingPeriod(std::string text);

// The last part of a path: what follows its last "\", "/" or ":" (all of
// it when it has none), as a message names the file.
std::string FileNamePart(const std::string& path);

// A Windows path's folder: the text up to and including its last "\" or
// ":", or "" when it has none.
std::string FolderPart(const std::string& path);

// The path with a closing "\" unless it already ends with one; "" becomes
// "\".
std::string WithTrailingBackslash(std::string path);

}  // namespace platform
