/*
 * Labels windows with a property holding a global atom and reads the label back. Global atoms can
 * outlive the process, so each one added is listed until Release deletes it.
 */
#include "platform/win/window_name.h"

namespace platform {

namespace {
constexpr wchar_t kNameProp[] = L"SetupName";
}

WindowNames::~WindowNames() { Release(); }

void WindowNames::Name(HWND hwnd, std::wstring_view name) {
  const ATOM atom = GlobalAddAtomW(std::wstring(name).c_str());
  if (atom == 0) return;
  SetPropW(hwnd, kNameProp, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
  named_.emplace_back(hwnd, atom);
}

void WindowNames::Release() {
  for (const auto& [hwnd, atom] : named_) {
    // A destroyed window has no property left to remove, but its atom must still be given back.
    if (IsWindow(hwnd)) RemovePropW(hwnd, kNameProp);
    GlobalDeleteAtom(atom);
  }
  named_.clear();
}

std::wstring WindowName(HWND hwnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(hwnd, kNameProp)));
  if (atom == 0) return {};
  wchar_t buf[256];
  const UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return std::wstring(buf, n);
}

}  // namespace platform
