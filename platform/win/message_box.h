#pragma once
// The system message box for UTF-8 texts.
#include <windows.h>

#include <string_view>

int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);
