#pragma once
// Watches, from a second thread, for the first dialog box that this process
// shows, records what it shows and answers it.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

struct SeenDialog {
  bool found = false;
  std::wstring caption;
  std::vector<std::wstring> texts;    // non-empty static texts
  std::vector<std::wstring> buttons;  // in child order
  std::wstring defaultButton;
  HICON icon = nullptr;  // of its icon static
  bool topmost = false;  // stays above every other window
  HWND owner = nullptr;
};

using DialogAnswer = std::function<void(HWND dialog)>;

DialogAnswer PressButton(std::wstring text);
DialogAnswer PressEscape();
DialogAnswer PressEnter();
DialogAnswer CloseBox();

class DialogWatcher {
 public:
  explicit DialogWatcher(DialogAnswer answer);
  ~DialogWatcher();

  // Waits for the watch to end and gives what it saw.
  SeenDialog Result();

 private:
  void Watch();

  DialogAnswer answer_;
  SeenDialog seen_;
  std::thread thread_;
};
