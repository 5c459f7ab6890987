#pragma once
// The absolute form of a Windows path, as the system resolves it.
#include <string>

// path itself when the system cannot resolve it.
std::wstring FullPath(const std::wstring& path);
