/*
 * Widens UTF-8 through Utf8ToUtf16, copying each unit to one wchar_t.
 */
#include "platform/base/utf.h"

namespace platform {

std::wstring Widen(std::string_view utf8) {
  const std::u16string u = Utf8ToUtf16(utf8);
  return std::wstring(u.begin(), u.end());
}

}  // namespace platform
