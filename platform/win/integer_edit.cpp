/*
 * Turns a system edit box into a field for whole numbers by subclassing it and screening text
 * before the box sees it. Typed characters and pasted text pass through the same acceptance rule,
 * applied to the current text and selection, so the two ways in cannot disagree. A lone sign or
 * too many digits still get past that rule, so reading the value checks the whole text again and
 * falls back to 0.
 */
#include "platform/win/integer_edit.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win/window_text.h"

namespace platform {

namespace {

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }
bool IsSign(char16_t ch) { return ch == u'+' || ch == u'-'; }

}  // namespace

bool IntegerEditAccepts(std::u16string_view text, size_t selStart, size_t selEnd, char16_t ch) {
  if (IsDigit(ch)) return true;
  if (!IsSign(ch) || selStart != 0) return false;
  // Only text after the selection counts, since what is selected gets replaced: "+" typed over the
  // "-" of "-5" leaves the rest "5" and is taken. The clamp keeps substr from throwing.
  const std::u16string_view rest = text.substr(std::min(selEnd, text.size()));
  for (char16_t c : rest) {
    if (IsSign(c)) return false;
  }
  return true;
}

std::u16string IntegerEditPasteFilter(std::u16string_view text, size_t selStart, size_t selEnd,
                                      std::u16string_view pasted) {
  // The end is clamped before the start, which gives start <= end <= size for the cuts below.
  selEnd = std::min(selEnd, text.size());
  selStart = std::min(selStart, selEnd);
  std::u16string current(text.substr(0, selStart));
  current += text.substr(selEnd);
  size_t caret = selStart;
  std::u16string taken;
  for (char16_t ch : pasted) {
    // The selection is already cut out, so each character is tried at a bare caret. Pasting "-3x4"
    // at the start of "12" builds "-3412" and gives "-34".
    if (!IntegerEditAccepts(current, caret, caret, ch)) continue;
    current.insert(caret, 1, ch);
    ++caret;
    taken.push_back(ch);
  }
  return taken;
}

int32_t IntegerEditValue(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && IsSign(text[0])) {
    negative = text[0] == u'-';
    i = 1;
  }
  // Empty text and a lone sign both end here.
  if (i == text.size()) return 0;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return 0;
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Tested at each digit, so the 64-bit sum cannot overflow however long the text is. The limit
    // is one above INT32_MAX to let "-2147483648" through; the same digits without a minus are
    // stopped below.
    if (magnitude > int64_t{INT32_MAX} + 1) return 0;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

namespace {

std::u16string EditText(HWND edit) {
  const std::wstring w = WindowText(edit);
  return std::u16string(w.begin(), w.end());
}

void Selection(HWND edit, size_t& start, size_t& end) {
  DWORD s = 0, e = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = s;
  end = e;
}

std::u16string ClipboardText(HWND owner) {
  std::u16string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
      // Copied while the memory is locked; the handle belongs to the clipboard and is not freed
      // here.
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

LRESULT CALLBACK IntegerEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_CHAR: {
      const auto ch = static_cast<char16_t>(wp);
      if (ch < u' ') break;  // editing keys: backspace, copy, paste ...
      size_t start, end;
      Selection(hwnd, start, end);
      if (!IntegerEditAccepts(EditText(hwnd), start, end, ch)) {
        MessageBeep(MB_OK);
        // Returning without DefSubclassProc keeps the character from the edit.
        return 0;
      }
      break;
    }
    case WM_PASTE: {
      size_t start, end;
      Selection(hwnd, start, end);
      const std::u16string taken =
          IntegerEditPasteFilter(EditText(hwnd), start, end, ClipboardText(hwnd));
      const std::wstring w(taken.begin(), taken.end());
      // TRUE lets the user undo the paste.
      SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
      return 0;
    }
    case WM_NCDESTROY:
      // The procedure and id must match those given to SetWindowSubclass.
      RemoveWindowSubclass(hwnd, IntegerEditProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

HWND CreateIntegerEdit(HWND parent, int x, int y, int width, int height, int id) {
  HWND edit =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_RIGHT | ES_AUTOHSCROLL, x,
                      y, width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      GetModuleHandleW(nullptr), nullptr);
  if (edit) SetWindowSubclass(edit, IntegerEditProc, 0, 0);
  return edit;
}

int32_t IntegerEditValue(HWND edit) { return IntegerEditValue(EditText(edit)); }

}  // namespace platform
