#pragma once
// Reading the wizard's navigation state as the user sees it.
#include <windows.h>

#include <string>

#include "tests/e2e/driver/session.h"

// The index of the one visible page of Notebook1; throws SetupError
// describing what is shown when that is not exactly one page.
int ShownPage(const Session& session);
// "btNEXT" or "btFINISH", whichever lies higher in the bar's z-order.
std::string FrontButton(const Session& session);
// The edit that takes keystrokes for the control `hwnd`: itself or its
// first descendant edit.
HWND EditOf(HWND hwnd);
// The topmost dialog of the wizard; throws when none is open.
HWND TopDialog(const Session& session);
