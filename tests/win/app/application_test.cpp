/*
 * Runs the message pump and the busy cursor against real windows: one test counts the messages its
 * own window procedure receives, the other compares the current cursor with the system's hourglass
 * as busy scopes begin and end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "app/run/application.h"

using app::ApplyBusyCursor;
using app::BusyCursor;
using app::ProcessMessages;

namespace {

int g_delivered = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) ++g_delivered;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(Application, ProcessMessagesDeliversWhatIsWaitingAndReturns) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CountingWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowW(L"CountingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            wc.hInstance, nullptr);
  g_delivered = 0;
  // Posted messages wait in the thread's queue, so nothing is counted until ProcessMessages
  // dispatches them.
  for (int i = 0; i < 3; ++i) PostMessageW(hwnd, WM_APP, 0, 0);
  ProcessMessages();
  EXPECT_EQ(g_delivered, 3);
  DestroyWindow(hwnd);
}

TEST(Application, BusyCursorShowsTheHourglassWhileItLives) {
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_FALSE(ApplyBusyCursor());
  {
    BusyCursor busy;
    EXPECT_EQ(GetCursor(), wait);
    { BusyCursor nested; }
    // The nested scope has ended by now, yet the outer one must still bring the hourglass back.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(ApplyBusyCursor());
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_FALSE(ApplyBusyCursor());
}

}  // namespace
