#pragma once
// UTF-8 <-> UTF-16 conversion for the portable core. Invalid input is
// replaced by U+FFFD rather than rejected: these texts are for display.
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

#ifdef _WIN32
// wchar_t is 16 bits on Windows; these are the forms the wide API takes.
// Widen lives apart (utf_win.cpp): a program that only calls the API with
// a WideText carries none of std::wstring's code.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// A UTF-8 text held as the wide API takes it, for as long as it lives.
class WideText {
 public:
  explicit WideText(std::string_view utf8) : text_(Utf8ToUtf16(utf8)) {}
  const wchar_t* c_str() const { return reinterpret_cast<const wchar_t*>(text_.c_str()); }

 private:
  std::u16string text_;
};
#endif

}  // namespace platform
