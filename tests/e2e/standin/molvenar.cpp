// A stand-in for the order program in the sample archives: the desktop
// shortcut that the setup writes has something to start.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  wchar_t text[MAX_PATH + 64];
  wsprintfW(text, L"Het bestelprogramma is geïnstalleerd.\r\nWerkmap: %s", folder);
  MessageBoxW(nullptr, text, L"Molvenar", MB_OK | MB_ICONINFORMATION);
  return 0;
}
