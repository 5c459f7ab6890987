#pragma once
// Reading another process's windows. Every message goes out with
// SendMessageTimeoutW: while an installation step runs, the wizard's thread
// may not answer for a long time, and the driver must never hang on it.
#include <windows.h>

#include <string>

// Sends `message` and gives its result; throws SetupError when the window
// does not answer within a few seconds.
LRESULT Query(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

std::string TextOf(HWND hwnd);  // WM_GETTEXT, as UTF-8
std::string ClassOf(HWND hwnd);
std::string SystemMessage(DWORD error);
