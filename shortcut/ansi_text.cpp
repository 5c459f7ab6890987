#include "shortcut/ansi_text.h"

#include "platform/base/utf.h"

namespace {

// Index of the last single-byte character that is "\" (or ":" as well when
// withColon), or npos. Walking from the start is the only way to tell lead
// bytes from trail bytes in a double-byte code page.
size_t LastDelimiter(const std::string& ansi, UINT codePage, bool withColon) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < ansi.size(); ++i) {
    const char c = ansi[i];
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c)) && i + 1 < ansi.size()) {
      ++i;
    } else if (c == '\\' || (withColon && c == ':')) {
      last = i;
    }
  }
  return last;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n,
                      nullptr, nullptr);
  return ansi;
}

std::wstring AnsiToWide(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                    nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return wide;
}

std::string AddTrailingBackslash(std::string ansi, UINT codePage) {
  if (ansi.empty() || LastDelimiter(ansi, codePage, false) != ansi.size() - 1) ansi += '\\';
  return ansi;
}

std::string FolderPart(const std::string& ansi, UINT codePage) {
  const size_t last = LastDelimiter(ansi, codePage, true);
  return last == std::string::npos ? std::string() : ansi.substr(0, last + 1);
}
