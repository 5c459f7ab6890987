/*
 * Registers the common control classes, then creates one window that lives as long as its object
 * and takes its child controls with it when destroyed.
 */
#pragma once
// A hidden top-level window to hold the controls under test.
#include <windows.h>
#include <commctrl.h>

class TestWindow {
 public:
  TestWindow() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&icc);
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  }
  ~TestWindow() { DestroyWindow(hwnd_); }
  // A copy would destroy the same window twice.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_;
};
