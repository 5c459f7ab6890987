#pragma once
// Names windows for the test driver: the "SetupName" property holds the global
// atom of the name, so another process can read it with GlobalGetAtomNameW.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class WindowNames {
 public:
  WindowNames() = default;
  WindowNames(const WindowNames&) = delete;
  WindowNames& operator=(const WindowNames&) = delete;
  ~WindowNames();

  void Name(HWND hwnd, std::wstring_view name);

  // Removes the properties and gives the atoms back; call while the named
  // windows still exist (the owner's WM_DESTROY).
  void Release();

 private:
  std::vector<std::pair<HWND, ATOM>> named_;
};

// The name given to a window, or "" when it has none.
std::wstring WindowName(HWND hwnd);

}  // namespace platform
