/*
 * Makes full Windows paths and takes their folder part, so that "/b/x.exe" becomes "Z:\b\x.exe"
 * with the folder "Z:\b".
 */
#include "tests/e2e/driver/windows_path.h"

#include <windows.h>

#include "platform/base/utf.h"

using platform::Widen;

std::wstring WindowsPath(const std::string& utf8) {
  std::wstring path = Widen(utf8);
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  // Without a buffer the result counts the terminating zero; the second call returns the length
  // without it.
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\:");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}
