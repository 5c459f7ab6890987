#pragma once
// Reading the wizard's navigation state as the user sees it.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver/session.h"

// The names of Notebook1's pages (their windows' own names) in the order
// of the page flow; throws SetupError when it has none.
std::vector<std::string> PageNames(const Session& session);
// The name of the one visible page of Notebook1; throws SetupError
// describing what is shown when that is not exactly one page.
std::string ShownPage(const Session& session);
// Nothing when the wizard has a page named `name`, else what it has.
Mismatch UnknownPage(const Session& session, const std::string& name);
// "btNEXT" or "btFINISH", whichever lies higher in the bar's z-order.
std::string FrontButton(const Session& session);
// The edit that takes keystrokes for the control `hwnd`: itself or its
// first descendant edit.
HWND EditOf(HWND hwnd);
// The topmost dialog of the wizard; throws when none is open.
HWND TopDialog(const Session& session);
