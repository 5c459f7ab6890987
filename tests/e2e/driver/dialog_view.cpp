/*
 * Turns an open dialog into plain data and then into one line for messages: ReadDialog gathers the
 * child windows and sorts the visible ones by class into buttons and message text, and Describe
 * passes that snapshot through Quote.
 */
#include "tests/e2e/driver/dialog_view.h"

#include "tests/e2e/driver/window_text.h"

namespace {

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  // TRUE keeps the enumeration going; FALSE would end it at this child.
  return TRUE;
}

bool IsIconStatic(HWND hwnd) {
  const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  // The type is a number in the low bits, not a set of flags, so it is compared whole: SS_ICON (3)
  // contains the bit of SS_RIGHT (2).
  const DWORD type = style & SS_TYPEMASK;
  return type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE;
}

}  // namespace

DialogView ReadDialog(HWND dialog) {
  DialogView view;
  view.hwnd = dialog;
  view.caption = TextOf(dialog);
  std::vector<HWND> children;
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    if (!IsWindowVisible(child)) continue;
    const std::string kind = ClassOf(child);
    if (kind == "Button") {
      view.buttons.emplace_back(TextOf(child), child);
    } else if (kind == "Static" && !IsIconStatic(child)) {
      const std::string text = TextOf(child);
      if (text.empty()) continue;
      if (!view.text.empty()) view.text += "\n";
      view.text += text;
    }
  }
  return view;
}

// Inner quote marks are escaped too: say "hi" becomes "say \"hi\"".
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out + "\"";
}

std::string Describe(const DialogView& view) {
  std::string out = "dialog " + Quote(view.caption) + " " + Quote(view.text) + " buttons";
  for (const auto& button : view.buttons) out += " " + Quote(button.first);
  return out;
}
