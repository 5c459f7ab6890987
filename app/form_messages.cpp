// The window procedure of frmMain and its keyboard navigation.
#include <algorithm>

#include "app/application.h"
#include "app/main_form.h"

namespace {

// Check boxes and radio buttons have the class BUTTON as well; only the type bits of the style
// tell them from push buttons. A class name cut off at the buffer's end cannot equal BUTTON.
bool IsPushButton(HWND hwnd) {
  wchar_t cls[16];
  if (!hwnd || !GetClassNameW(hwnd, cls, 16) || lstrcmpiW(cls, L"BUTTON") != 0) return false;
  const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool CanTakeFocus(HWND hwnd) {
  return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
         (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP);
}

// The high bit of the state means down, which makes the SHORT negative.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

LRESULT CALLBACK TfrmMain::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Ties the window to its form: the pointer given at creation goes into the user data, where
  // later messages find it. Messages that come before this one find no form and get the default
  // handling.
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TfrmMain*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
  return form->HandleMessage(msg, wp, lp);
}

LRESULT TfrmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (lp != 0) OnCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
      return 0;  // Enter and Escape reach here as IDOK and IDCANCEL; no button answers them
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_SETCURSOR:
      // TRUE stops the default handling, which would put the window's own cursor back over the
      // wait cursor.
      if (ApplyBusyCursor()) return TRUE;
      break;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wp) != WA_INACTIVE);
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY:
      names_.Release();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

void TfrmMain::OnCommand(HWND control, WORD code) {
  if (code != BN_CLICKED) return;
  const auto bound = clickHandlers_.find(control);
  if (bound == clickHandlers_.end()) return;
  // The handler is copied into the lambda, so the call does not lean on the map's entry.
  RunHandler([this, handler = bound->second] { (this->*handler)(); });
}

LRESULT TfrmMain::OnControlColour(HDC dc, HWND control) {
  // The text's background must match the white brush returned below, or each label would show a
  // box behind its letters. A stock brush needs no deleting.
  SetBkColor(dc, RGB(255, 255, 255));
  const bool red = std::find(redText_.begin(), redText_.end(), control) != redText_.end();
  SetTextColor(dc, red ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// The window is not a dialog, so it keeps its own place of the keyboard
// focus while another window is active.
void TfrmMain::OnActivate(bool active) {
  if (!active) {
    HWND focus = GetFocus();
    // A focus outside this form leaves the earlier saved place as it was.
    if (focus && IsChild(hwnd_, focus)) savedFocus_ = focus;
    return;
  }
  // The saved control may have been destroyed or hidden meanwhile. The focus then goes to the form
  // itself, from where MoveFocus starts at the first control in the tab order.
  if (savedFocus_ && IsWindow(savedFocus_) && IsWindowVisible(savedFocus_)) {
    SetFocus(savedFocus_);
  } else {
    SetFocus(hwnd_);
    MoveFocus(true);
  }
}

void TfrmMain::Close() { TerminateApplication(); }

bool TfrmMain::PreTranslateMessage(MSG& msg) {
  if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN) {
    // Tab with Ctrl or Alt is not ours to take.
    if (msg.wParam == VK_TAB && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
      MoveFocus(!KeyDown(VK_SHIFT));
      return true;
    }
    if (msg.wParam == VK_RETURN && IsPushButton(GetFocus())) {
      // The click comes back as WM_COMMAND and reaches OnCommand, the same path as a mouse click.
      SendMessageW(GetFocus(), BM_CLICK, 0, 0);
      return true;
    }
  }
  // Arrows between radio buttons and access keys, as in a dialog.
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

// Tab follows the layout's tab order, which is not the stacking order: the
// bar's buttons are stacked for their shared place.
void TfrmMain::MoveFocus(bool forward) {
  if (tabOrder_.empty()) return;
  HWND focus = GetFocus();
  const auto count = static_cast<int>(tabOrder_.size());
  // Start values for a focus outside the tab order: the first step then lands on index 0 going
  // forward, or on the last one going back.
  int at = forward ? -1 : count;
  for (int i = 0; i < count; ++i) {
    if (tabOrder_[i] == focus || IsChild(tabOrder_[i], focus)) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    // Adding count keeps the index from going negative: with 5 controls, back from 0 gives -1,
    // then 4. Going round count steps tries each control once, and without a usable one the focus
    // stays.
    const int i = ((at + (forward ? step : -step)) % count + count) % count;
    HWND next = tabOrder_[i];
    if (!CanTakeFocus(next)) continue;
    SetFocus(next);
    // An edit field entered by keyboard gets its whole text selected, as in a dialog.
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
    return;
  }
}
