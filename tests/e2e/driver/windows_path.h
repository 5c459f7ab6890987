#pragma once
#include <string>

// A full Windows path for a path from a scenario or the command line. Under
// Wine the build tree's Unix paths arrive as "/..."; they live on drive Z:.
std::wstring WindowsPath(const std::string& utf8);
// The folder part, without the trailing backslash.
std::wstring FolderOf(const std::wstring& path);
