/*
 * Small helpers for a control's text, check state and stacking order.
 */
#include "platform/win/window_text.h"

namespace platform {

std::wstring WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  // The length asked for first may exceed the text copied, so only what arrived is kept; a failure
  // gives an empty string.
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void BringToFront(HWND hwnd) {
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace platform
