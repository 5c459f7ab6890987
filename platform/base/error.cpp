/*
 * Turns a system error code into UTF-8 text, through FormatMessageW on Windows and strerror
 * elsewhere, and can append that text to a message on a line of its own.
 */
#include "platform/base/error.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/base/utf.h"
#else
#include <cstring>
#endif

namespace platform {

#ifdef _WIN32

std::string SystemText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // text stays null when the call fails, so the length is then 0 and the result is empty.
  size_t length = text ? n : 0;
  while (length > 0 && text[length - 1] <= L' ') --length;
  const std::string message = Narrow(std::wstring_view(text, length));
  LocalFree(text);
  return message;
}

#else

std::string SystemText(unsigned long code) { return std::strerror(static_cast<int>(code)); }

#endif

std::string WithSystemText(std::string message, unsigned long code) {
  const std::string reason = SystemText(code);
  if (!reason.empty()) message += "\r\n" + reason;
  return message;
}

}  // namespace platform
