#pragma once
// What the user sees of an open message box or dialog.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct DialogView {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;  // the message statics (icons left out), joined by "\n"
  std::vector<std::pair<std::string, HWND>> buttons;  // visible buttons in child order
};

DialogView ReadDialog(HWND dialog);
// One line for messages: caption, text and buttons, escapes shown.
std::string Describe(const DialogView& view);
// Makes \r and \n visible in messages about texts.
std::string Quote(const std::string& text);
