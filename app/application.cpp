/*
 * Runs the thread's message loop and keeps the state around it: title, main window, message
 * filter, quit flag and busy count. RunApplication and ProcessMessages both hand their messages to
 * Dispatch, so a quit taken from the queue in the middle of a long step still ends the outer loop.
 * SetMainWindow has to come before RunApplication, which shows that window at once.
 */
#include "app/application.h"

#include "app/messages.h"
#include "platform/win/message_box.h"

namespace {

std::string g_title;
HWND g_mainWindow = nullptr;
MessageFilter g_filter;
bool g_terminated = false;
int g_busy = 0;

void Dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) {
    g_terminated = true;
    return;
  }
  // The filter goes first: a message it has taken is neither translated nor dispatched, or one key
  // would act twice.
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
  // SendMessageW to another thread's window would wait for that thread.
  if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
  const auto hit = static_cast<WORD>(
      SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

}  // namespace

void SetApplicationTitle(std::string title) { g_title = std::move(title); }
const std::string& ApplicationTitle() { return g_title; }

void SetMainWindow(HWND hwnd) { g_mainWindow = hwnd; }
HWND MainWindow() { return g_mainWindow; }

void RunApplication(const MessageFilter& filter) {
  g_filter = filter;
  ShowWindow(g_mainWindow, SW_SHOW);
  UpdateWindow(g_mainWindow);
  MSG msg;
  while (!g_terminated) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    Dispatch(msg);
  }
  g_filter = nullptr;
}

void ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
}

void TerminateApplication() { PostQuitMessage(0); }

BusyCursor::BusyCursor() {
  // A count, so that with nested objects the wait cursor stays until the last one is gone.
  ++g_busy;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

BusyCursor::~BusyCursor() {
  --g_busy;
  RefreshCursor();
}

bool ApplyBusyCursor() {
  if (g_busy == 0) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

void ShowException(const std::exception& error) {
  ShowMessageBox(g_mainWindow, WithClosingPeriod(error.what()), g_title, MB_OK | MB_ICONERROR);
}
