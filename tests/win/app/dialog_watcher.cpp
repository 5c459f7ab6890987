/*
 * Finds a dialog box of this process from a second thread, copies what it shows into a record and
 * then posts an answer to it, because the thread that shows the box is busy in its modal loop. The
 * watcher must therefore be made before the box is shown. Result joins the thread before it reads
 * the record, so the two threads do not use it at once.
 */
#include "tests/win/app/dialog_watcher.h"

namespace {

constexpr int kTries = 400;  // 20 s in steps of 50 ms
constexpr DWORD kStepMs = 50;

std::wstring TextOf(HWND hwnd) {
  wchar_t buf[1024];
  const int n = GetWindowTextW(hwnd, buf, 1024);
  return std::wstring(buf, n > 0 ? n : 0);
}

// Upper case: the system registers "Button", programs may ask for "BUTTON".
std::wstring ClassOf(HWND hwnd) {
  wchar_t buf[64];
  const int n = GetClassNameW(hwnd, buf, 64);
  CharUpperBuffW(buf, n > 0 ? n : 0);
  return std::wstring(buf, n > 0 ? n : 0);
}

// out points to the caller's HWND, which stays null when nothing matches; #32770 is the system's
// window class for dialog boxes.
BOOL CALLBACK FindDialog(HWND hwnd, LPARAM out) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770") {
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND ButtonWithText(HWND dialog, const std::wstring& text) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == L"BUTTON" && TextOf(c) == text) return c;
  }
  return nullptr;
}

}  // namespace

DialogAnswer PressButton(std::wstring text) {
  return [text](HWND dialog) {
    // If no button has exactly this text, ampersand included, nothing is posted and the box stays
    // open.
    if (HWND button = ButtonWithText(dialog, text)) PostMessageW(button, BM_CLICK, 0, 0);
  };
}

// A key goes to the focused control; the dialog's loop turns Escape into
// Cancel and Enter into its default button.
DialogAnswer PressKey(WPARAM key) {
  return [key](HWND dialog) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui);
    // Focus belongs to the thread of the dialog, hence the query by thread id; with no focused
    // control the dialog itself gets the key.
    HWND target = gui.hwndFocus ? gui.hwndFocus : dialog;
    PostMessageW(target, WM_KEYDOWN, key, 0);
    PostMessageW(target, WM_KEYUP, key, 0);
  };
}

DialogAnswer PressEscape() { return PressKey(VK_ESCAPE); }
DialogAnswer PressEnter() { return PressKey(VK_RETURN); }

DialogAnswer CloseBox() {
  return [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); };
}

// thread_ is declared after answer_ and seen_, so both are ready when Watch starts.
DialogWatcher::DialogWatcher(DialogAnswer answer)
    : answer_(std::move(answer)), thread_([this] { Watch(); }) {}

DialogWatcher::~DialogWatcher() {
  if (thread_.joinable()) thread_.join();
}

SeenDialog DialogWatcher::Result() {
  if (thread_.joinable()) thread_.join();
  return seen_;
}

void DialogWatcher::Watch() {
  HWND dialog = nullptr;
  for (int i = 0; i < kTries && !dialog; ++i) {
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) Sleep(kStepMs);
  }
  if (!dialog) return;
  seen_.found = true;
  seen_.caption = TextOf(dialog);
  seen_.topmost = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  seen_.owner = GetWindow(dialog, GW_OWNER);
  const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const std::wstring cls = ClassOf(c);
    const std::wstring text = TextOf(c);
    if (cls == L"STATIC" && !text.empty()) seen_.texts.push_back(text);
    if (cls == L"STATIC" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      seen_.icon = reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0));
    if (cls == L"BUTTON") {
      seen_.buttons.push_back(text);
      // The reply holds DC_HASDEFID in its high word and the control's id in its low word.
      if (HIWORD(def) == DC_HASDEFID && GetDlgCtrlID(c) == LOWORD(def)) seen_.defaultButton = text;
    }
  }
  // The answer comes last, as it may destroy the window read above.
  answer_(dialog);
}
