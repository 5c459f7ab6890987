#pragma once
// Reading and setting the texts and states of standard controls.
#include <windows.h>

#include <string>

namespace platform {

std::wstring WindowText(HWND hwnd);

bool IsChecked(HWND button);

// Moves a window to the top of its siblings' stacking order without changing
// its visibility, so it covers a sibling in the same place.
void BringToFront(HWND hwnd);

}  // namespace platform
