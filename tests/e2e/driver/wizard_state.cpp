/*
 * Answers questions about the wizard's windows by walking them afresh on each call, so nothing is
 * remembered between calls. Pages collects the notebook's pages in flow order; PageNames and
 * ShownPage build on it, and UnknownPage compares against PageNames. A state that can't be
 * answered is thrown as SetupError, while UnknownPage returns its finding as text and EditOf falls
 * back to the window it was given.
 */
#include "tests/e2e/driver/wizard_state.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "tests/e2e/driver/window_text.h"

using platform::SetupError;

namespace {

// The pages carry "SetupPageIndex" (index + 1) and their name; other
// children of Notebook1 carry no index.
std::vector<std::pair<int, HWND>> Pages(const Session& session) {
  HWND notebook = session.Control("Notebook1");
  std::vector<std::pair<int, HWND>> pages;
  for (HWND page = GetWindow(notebook, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    // GetPropW gives null for a missing property, which is why the index is stored one higher: 1
    // means page 0, and 0 means not a page.
    const auto index = reinterpret_cast<ULONG_PTR>(GetPropW(page, L"SetupPageIndex"));
    if (index != 0) pages.emplace_back(static_cast<int>(index) - 1, page);
  }
  // The sibling walk follows the z-order, so the pages are sorted by index, the first of each
  // pair.
  std::sort(pages.begin(), pages.end());
  return pages;
}

// A page without a name is named by its index, so a report still says which.
std::string NameOf(const std::pair<int, HWND>& page) {
  const std::string name = SetupNameOf(page.second);
  return name.empty() ? "#" + std::to_string(page.first) : name;
}

BOOL CALLBACK FirstEdit(HWND hwnd, LPARAM param) {
  if (ClassOf(hwnd) != "Edit") return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  // Stops the enumeration, so the first edit found is kept.
  return FALSE;
}

}  // namespace

std::vector<std::string> PageNames(const Session& session) {
  std::vector<std::string> names;
  for (const auto& page : Pages(session)) names.push_back(NameOf(page));
  if (names.empty()) throw SetupError("Notebook1 has no pages");
  return names;
}

std::string ShownPage(const Session& session) {
  std::vector<std::string> shown;
  // Tests the page's own style bit; IsWindowVisible would also depend on its parents.
  for (const auto& page : Pages(session))
    if (GetWindowLongW(page.second, GWL_STYLE) & WS_VISIBLE) shown.push_back(NameOf(page));
  if (shown.size() == 1) return shown[0];
  std::string saw = shown.empty() ? "no page visible" : "pages visible:";
  for (const std::string& name : shown) saw += " " + name;
  throw SetupError(saw);
}

Mismatch UnknownPage(const Session& session, const std::string& name) {
  const std::vector<std::string> names = PageNames(session);
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
  std::string saw = "no page named " + name + "; the pages are:";
  for (const std::string& page : names) saw += " " + page;
  return saw;
}

std::string FrontButton(const Session& session) {
  HWND bar = session.Control("JvSpeedBar1");
  // GW_CHILD starts at the top of the z-order, so the first match is the higher button.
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
