/*
 * Runs the program's message loop and keeps the state its windows share in file-level variables.
 * Messages taken by RunApplication or ProcessMessages both pass through Dispatch, which offers
 * them to the filter before the window procedures and turns WM_QUIT into g_terminated. The
 * application window's procedure passes activation, minimising, restoring and closing on to the
 * main window set with SetMainWindow.
 */
#include "app/run/application.h"

#include "app/run/user_dialogue.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"

using platform::Widen;

namespace app {

namespace {

std::string g_title;
HWND g_appWindow = nullptr;
HWND g_mainWindow = nullptr;
MessageFilter g_filter;
bool g_terminated = false;
// Counts the living BusyCursor objects, so they can nest: with two alive, the end of the inner one
// leaves 1 and the hourglass stays.
int g_busy = 0;

// Both pumps share this, so a WM_QUIT taken by ProcessMessages in the middle of a step still ends
// the outer loop through g_terminated.
void Dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) {
    g_terminated = true;
    return;
  }
  if (g_filter && g_filter(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Asks the window under the mouse to set its cursor again, so the change
// shows without waiting for the mouse to move.
void RefreshCursor() {
  POINT at;
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  // Only a window of this thread is asked, so SendMessageW calls its procedure directly and cannot
  // wait on another program.
  if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
  const auto hit = static_cast<WORD>(SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

constexpr wchar_t kAppWindowClass[] = L"SetupApplication";
constexpr UINT kActivateMainWindow = WM_APP;

// The window the user last worked in: the main window, or the box it has
// open.
void ActivateMainWindow() {
  if (!g_mainWindow || !IsWindowVisible(g_mainWindow)) return;
  SetActiveWindow(GetLastActivePopup(g_mainWindow));
}

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ACTIVATE:
      // Chosen on the taskbar or with Alt+Tab: the main window takes over
      // once the activation is complete.
      if (LOWORD(wp) != WA_INACTIVE) PostMessageW(hwnd, kActivateMainWindow, 0, 0);
      return 0;
    case kActivateMainWindow:
      // The message was posted, so another window may have become active by the time it arrives;
      // focus is then left there.
      if (GetActiveWindow() == hwnd) ActivateMainWindow();
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits itself: 0xF022 is masked to 0xF020, SC_MINIMIZE.
      switch (wp & 0xFFF0) {
        case SC_MINIMIZE:
          if (g_mainWindow) ShowWindow(g_mainWindow, SW_HIDE);
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          // Shown before ActivateMainWindow, which does nothing for a hidden window.
          if (g_mainWindow) ShowWindow(g_mainWindow, SW_SHOW);
          ActivateMainWindow();
          return 0;
        case SC_CLOSE:
          // The main window gets the request and answers it as it would its own close box; the
          // application window stays.
          if (g_mainWindow) PostMessageW(g_mainWindow, WM_CLOSE, 0, 0);
          return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HWND ApplicationWindow() {
  if (g_appWindow) return g_appWindow;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = AppWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.lpszClassName = kAppWindowClass;
  RegisterClassExW(&wc);
  // A captioned popup of no size: the taskbar lists it, the screen shows
  // nothing of it.
  g_appWindow = CreateWindowExW(
      0, kAppWindowClass, Widen(g_title).c_str(),
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, GetSystemMetrics(SM_CXSCREEN) / 2,
      GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  return g_appWindow;
}

void DestroyApplicationWindow() {
  if (g_appWindow) DestroyWindow(g_appWindow);
  g_appWindow = nullptr;
}

void SetApplicationTitle(std::string title) {
  g_title = std::move(title);
  if (g_appWindow) SetWindowTextW(g_appWindow, Widen(g_title).c_str());
}
const std::string& ApplicationTitle() { return g_title; }

void SetMainWindow(HWND hwnd) { g_mainWindow = hwnd; }
HWND MainWindow() { return g_mainWindow; }

void RunApplication(const MessageFilter& filter, bool visible) {
  g_filter = filter;
  if (visible) {
    ShowWindow(ApplicationWindow(), SW_SHOWNA);
    ShowWindow(g_mainWindow, SW_SHOW);
    UpdateWindow(g_mainWindow);
  }
  MSG msg;
  while (!g_terminated) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW gives -1 on an error, and msg then holds nothing to dispatch.
    if (got == -1) break;
    Dispatch(msg);
  }
  // Lets go of whatever the filter captured, which may not outlive the caller.
  g_filter = nullptr;
}

void ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
}

void TerminateApplication() { PostQuitMessage(0); }

// Turns true when a pump takes WM_QUIT, not already at the call of TerminateApplication.
bool ApplicationTerminating() { return g_terminated; }

BusyCursor::BusyCursor() {
  ++g_busy;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

BusyCursor::~BusyCursor() {
  // Lowered before the refresh, because a window answering WM_SETCURSOR through ApplyBusyCursor
  // reads this count.
  --g_busy;
  RefreshCursor();
}

bool ApplyBusyCursor() {
  if (g_busy == 0) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

void ShowException(const std::exception& error) {
  Dialogue().EscapedError(platform::WithClosingPeriod(error.what()));
}

}  // namespace app
