/*
 * Answers whether a path is a folder or a file and creates folder chains, from UTF-8 paths widened
 * for the system. A path whose attributes cannot be read counts as neither.
 */
#include "platform/win/file_system.h"

#include <windows.h>

#include "platform/base/utf.h"

namespace {

DWORD Attributes(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str());
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ForceFolders(const std::string& path) {
  const std::wstring wide = Widen(path);
  wchar_t full[MAX_PATH * 2];
  const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 2, full, nullptr);
  // When the buffer is too small, n is the size needed; nothing is created then.
  if (n == 0 || n >= MAX_PATH * 2) return;
  std::wstring folder(full, n);
  // Each prefix that ends before a separator is one folder of the chain;
  // the root ("C:\" or "\\server\share\") already exists or never will.
  for (size_t i = 1; i <= folder.size(); ++i) {
    // For "C:\a\b" the prefixes are "C:", "C:\a" and, at the end of the string, "C:\a\b". Parents
    // come first because CreateDirectoryW makes one level only.
    if (i < folder.size() && !IsSeparator(folder[i])) continue;
    const std::wstring prefix = folder.substr(0, i);
    if (prefix.size() <= 2 || prefix.back() == L':') continue;
    const DWORD attributes = GetFileAttributesW(prefix.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(prefix.c_str(), nullptr);
  }
}
