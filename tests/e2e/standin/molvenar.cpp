// A stand-in for the order program in the sample archives: the desktop
// shortcut that the setup writes has something to start.
//
// Started by a scenario with /STAY it runs without a window until it is
// ended, as the order program left open on a shop's PC does; /HOLD=FILE
// also keeps FILE open without sharing, as it holds its data set. Once it
// holds what it holds it signals the event its starter named in the
// environment variable E2E_READY.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The value of /NAME=value on the command line; empty when absent.
std::wstring Option(const wchar_t* line, const wchar_t* name) {
  const std::wstring key = std::wstring(L" /") + name + L"=";
  const wchar_t* at = wcsstr(line, key.c_str());
  if (!at) return std::wstring();
  at += key.size();
  const wchar_t* end = at;
  if (*at == L'"') {
    end = wcschr(++at, L'"');
    if (!end) end = at + wcslen(at);
  } else {
    while (*end && *end != L' ') ++end;
  }
  return std::wstring(at, end);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t* line = GetCommandLineW();
  if (wcsstr(line, L" /STAY")) {
    const std::wstring held = Option(line, L"HOLD");
    if (!held.empty() && CreateFileW(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr) == INVALID_HANDLE_VALUE)
      return 1;
    wchar_t ready[128];
    const DWORD n = GetEnvironmentVariableW(L"E2E_READY", ready, 128);
    if (n > 0 && n < 128) {
      const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
      if (event) SetEvent(event);
    }
    Sleep(INFINITE);
  }
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  wchar_t text[MAX_PATH + 64];
  wsprintfW(text, L"Het bestelprogramma is geïnstalleerd.\r\nWerkmap: %s", folder);
  MessageBoxW(nullptr, text, L"Molvenar", MB_OK | MB_ICONINFORMATION);
  return 0;
}
