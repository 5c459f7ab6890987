/*
 * Drives the integer edit with typed characters, pasted text and text set directly. Table rows
 * give the starting text, the selection, the input and the text that must remain, and each typing
 * or pasting row gets an edit of its own. Reading the value is tested apart, on texts some of
 * which typing would not produce.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/integer_edit.h"
#include "platform/win/window_text.h"
#include "tests/win/controls/test_window.h"

using platform::CreateIntegerEdit;
using platform::IntegerEditValue;
using platform::WindowText;

namespace {

// Equal selStart and selEnd mark a caret; otherwise the input replaces the characters between
// them, so 0 to 2 covers all of "-5".
struct EditCase {
  const wchar_t* before;
  DWORD selStart, selEnd;
  const wchar_t* input;
  const wchar_t* after;
};

class IntegerEditTest : public ::testing::Test {
 protected:
  HWND MakeEdit(const wchar_t* text, DWORD selStart, DWORD selEnd) {
    HWND edit = CreateIntegerEdit(host_.Handle(), 0, 0, 49, 21, 1);
    // The text goes in first, since setting it resets the selection.
    SetWindowTextW(edit, text);
    SendMessageW(edit, EM_SETSEL, selStart, selEnd);
    return edit;
  }

  TestWindow host_;
};

void SetClipboardText(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(mem);
  // From here the system owns the block, so it must not be freed. It has to be moveable memory and
  // unlocked by now.
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
}

TEST_F(IntegerEditTest, TypedCharactersAreFiltered) {
  const EditCase cases[] = {
      {L"", 0, 0, L"8a0", L"80"},
      {L"", 0, 0, L"-5", L"-5"},
      {L"", 0, 0, L"+5", L"+5"},
      {L"", 0, 0, L"5-", L"5"},     // a sign only at the first position
      {L"-5", 0, 0, L"+", L"-5"},   // and only one
      {L"-5", 0, 0, L"7", L"7-5"},  // digits go anywhere
      {L"12", 0, 0, L"-", L"-12"},
      {L"12", 1, 1, L"-", L"12"},
      {L"-5", 0, 2, L"+7", L"+7"},  // typed over the sign it replaces
      {L"12", 2, 2, L"x.3 ", L"123"},
  };
  for (const EditCase& c : cases) {
    HWND edit = MakeEdit(c.before, c.selStart, c.selEnd);
    for (const wchar_t* p = c.input; *p; ++p) SendMessageW(edit, WM_CHAR, *p, 1);
    EXPECT_EQ(WindowText(edit), c.after)
        << "typing " << testing::PrintToString(std::wstring(c.input)) << " into "
        << testing::PrintToString(std::wstring(c.before));
    DestroyWindow(edit);
  }
}

TEST_F(IntegerEditTest, PastedTextKeepsWhatTypingWouldTake) {
  // With "-12-3" the first sign lands at position 0 and stays, while the second follows digits and
  // is dropped, leaving "-123". Where nothing survives, as with "abc", the old text stays.
  const EditCase cases[] = {
      {L"", 0, 0, L"8a0", L"80"},  {L"", 0, 0, L"-12-3", L"-123"}, {L"5", 1, 1, L"-7", L"57"},
      {L"5", 0, 0, L"+1", L"+15"}, {L"-5", 0, 2, L"+x9", L"+9"},   {L"42", 0, 0, L"abc", L"42"},
  };
  for (const EditCase& c : cases) {
    HWND edit = MakeEdit(c.before, c.selStart, c.selEnd);
    SetClipboardText(host_.Handle(), c.input);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(edit), c.after)
        << "pasting " << testing::PrintToString(std::wstring(c.input)) << " into "
        << testing::PrintToString(std::wstring(c.before));
    DestroyWindow(edit);
  }
}

// One past either limit gives 0, neither clamped nor wrapped: 2147483647 is kept, 2147483648 is
// not. A lone sign or a stray character inside gives 0 too.
TEST_F(IntegerEditTest, ValueIsTheTextAsA32BitIntegerOrZero) {
  const struct {
    const wchar_t* text;
    int32_t value;
  } cases[] = {
      {L"", 0},
      {L"-", 0},
      {L"+", 0},
      {L"80", 80},
      {L"+80", 80},
      {L"-80", -80},
      {L"007", 7},
      {L"2147483647", 2147483647},
      {L"2147483648", 0},
      {L"-2147483648", INT32_MIN},
      {L"-2147483649", 0},
      {L"99999999999999999999", 0},
      {L"1-2", 0},
      {L"8 0", 0},
  };
  HWND edit = MakeEdit(L"", 0, 0);
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_RIGHT);
  for (const auto& c : cases) {
    SetWindowTextW(edit, c.text);
    EXPECT_EQ(IntegerEditValue(edit), c.value) << testing::PrintToString(std::wstring(c.text));
  }
}

}  // namespace
