#pragma once
// The data location edit: an edit with a browse button at its right end that
// opens the system's folder browser. It completes folder names while the user
// types and takes a folder dropped from the shell (a dropped file gives the
// folder that holds it, with a trailing backslash).
#include <windows.h>

namespace platform {

struct DirectoryEditWindows {
  HWND edit;
  HWND button;
};

// The two windows share the given box: the edit first, the square button at
// its right end.
DirectoryEditWindows CreateDirectoryEdit(HWND parent, int x, int y, int width, int height, int id,
                                         const wchar_t* text);

}  // namespace platform
