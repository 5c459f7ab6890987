/*
 * Resolves a path in two system calls, one for the buffer size, one for the text.
 */
#include "platform/zip/full_path.h"

#include <windows.h>

#include <vector>

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buf(n);
  if (GetFullPathNameW(path.c_str(), n, buf.data(), nullptr) >= n) return path;
  return buf.data();
}
