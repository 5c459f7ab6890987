#pragma once
// printf-style formatting into std::string, for the message formats of the
// components ("Socket Error # %d\r\n%s", "Cannot create file %s", ...).
#include <cstdarg>
#include <cstdio>
#include <string>

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string Format(const char* fmt, ...);
