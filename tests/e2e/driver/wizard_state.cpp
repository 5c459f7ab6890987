#include "tests/e2e/driver/wizard_state.h"

#include <vector>

#include "platform/base/error.h"
#include "tests/e2e/driver/window_text.h"

using platform::SetupError;

namespace {

BOOL CALLBACK FirstEdit(HWND hwnd, LPARAM param) {
  if (ClassOf(hwnd) != "Edit") return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

}  // namespace

int ShownPage(const Session& session) {
  HWND notebook = session.Control("Notebook1");
  std::vector<int> shown;
  for (HWND page = GetWindow(notebook, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    const auto index = reinterpret_cast<ULONG_PTR>(GetPropW(page, L"SetupPageIndex"));
    if (index != 0 && (GetWindowLongW(page, GWL_STYLE) & WS_VISIBLE))
      shown.push_back(static_cast<int>(index) - 1);
  }
  if (shown.size() == 1) return shown[0];
  std::string saw = shown.empty() ? "no page visible" : "pages visible:";
  for (int index : shown) saw += " " + std::to_string(index);
  throw SetupError(saw);
}

std::string FrontButton(const Session& session) {
  HWND bar = session.Control("JvSpeedBar1");
  for (HWND child = GetWindow(bar, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::string name = SetupNameOf(child);
    if (name == "btNEXT" || name == "btFINISH") return name;
  }
  throw SetupError("neither btNEXT nor btFINISH is a child of JvSpeedBar1");
}

HWND EditOf(HWND hwnd) {
  if (ClassOf(hwnd) == "Edit") return hwnd;
  HWND edit = nullptr;
  EnumChildWindows(hwnd, FirstEdit, reinterpret_cast<LPARAM>(&edit));
  return edit ? edit : hwnd;
}

HWND TopDialog(const Session& session) {
  const std::vector<HWND> dialogs = session.Wizard().Dialogs();
  if (dialogs.empty()) throw SetupError("no dialog is open");
  return dialogs.front();
}
