/*
 * Reads the text and class of windows and the system's error messages, all as UTF-8. TextOf sends
 * its messages through Query, which turns a window that does not answer in time into a SetupError;
 * ClassOf asks the system and sends none.
 */
#include "tests/e2e/driver/window_text.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"

using platform::Format;
using platform::Narrow;
using platform::SetupError;

namespace {
constexpr UINT kAnswerLimitMs = 5000;
}

LRESULT Query(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_NORMAL, kAnswerLimitMs, &result))
    throw SetupError(Format("the window did not answer message 0x%04X within %u s", message,
                            kAnswerLimitMs / 1000));
  return static_cast<LRESULT>(result);
}

std::string TextOf(HWND hwnd) {
  const auto length = static_cast<size_t>(Query(hwnd, WM_GETTEXTLENGTH));
  // WM_GETTEXT counts the terminating zero in the buffer size but not in its result, hence the
  // extra character.
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<size_t>(
      Query(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  // The text may change between the two queries; if it shrank from 10 characters to 4, the 4
  // copied ones are kept.
  text.resize(copied < length ? copied : length);
  return Narrow(text);
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[128];
  const int length = GetClassNameW(hwnd, name, 128);
  return Narrow(std::wstring_view(name, length > 0 ? length : 0));
}

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text, length);
  LocalFree(text);
  // System messages end in a line break, which would break up the message they are put into.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : Narrow(message);
}
