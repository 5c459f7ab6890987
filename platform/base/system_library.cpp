#include "platform/base/system_library.h"

#include <string>

namespace platform {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Systems without the search flags (Windows 7 before KB2533623) refuse
  // them as an invalid parameter: the full path of the system folder then.
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    module = LoadLibraryExW((std::wstring(folder, n) + L"\\" + name).c_str(), nullptr, 0);
  }
  return module;
}

}  // namespace platform
