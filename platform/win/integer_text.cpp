/*
 * Holds the rules of an integer field as plain string functions that need no window. The paste
 * filter asks the typing rule about one character at a time, while the reader trusts neither and
 * gives 0 for text that is no 32-bit integer.
 */
#include "platform/win/integer_text.h"

#include <algorithm>

namespace {

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }
bool IsSign(char16_t ch) { return ch == u'+' || ch == u'-'; }

}  // namespace

bool IntegerEditAccepts(std::u16string_view text, size_t selStart, size_t selEnd, char16_t ch) {
  if (IsDigit(ch)) return true;
  // A sign needs the selection to start at 0, so "-" typed after "1" is refused.
  if (!IsSign(ch) || selStart != 0) return false;
  const std::u16string_view rest = text.substr(std::min(selEnd, text.size()));
  for (char16_t c : rest) {
    if (IsSign(c)) return false;
  }
  return true;
}

std::u16string IntegerEditPasteFilter(std::u16string_view text, size_t selStart, size_t selEnd,
                                      std::u16string_view pasted) {
  selEnd = std::min(selEnd, text.size());
  selStart = std::min(selStart, selEnd);
  std::u16string current(text.substr(0, selStart));
  current += text.substr(selEnd);
  size_t caret = selStart;
  std::u16string taken;
  for (char16_t ch : pasted) {
    if (!IntegerEditAccepts(current, caret, caret, ch)) continue;
    current.insert(caret, 1, ch);
    // Once a character is taken the caret leaves 0, so later signs in the paste are dropped: "+-7"
    // gives "+7".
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
  if (i == text.size()) return 0;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return 0;
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Leaves room for the magnitude of INT32_MIN, 2147483648, which is valid only when negated.
    if (magnitude > int64_t{INT32_MAX} + 1) return 0;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}
