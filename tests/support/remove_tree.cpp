/*
 * Empties a folder depth first with the Win32 find calls and then removes the folder itself,
 * without checking whether a deletion worked.
 */
#include "tests/support/remove_tree.h"

#include <windows.h>

namespace tests {

void RemoveTree(const std::wstring& folder) {
  std::wstring base = folder;
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = base + L"\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path);
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
      } else {
        // DeleteFileW refuses a read-only file, so the attribute has to go first.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    // An open search keeps a handle on the folder, so it must end before RemoveDirectoryW.
    FindClose(find);
  }
  RemoveDirectoryW(base.c_str());
}

}  // namespace tests
