/*
 * Puts an edit and a browse button side by side and subclasses both, so that browsing and dropping
 * need no code in the dialog. A click comes back to ButtonProc, which knows the edit from its
 * reference data and calls Browse; a drop reaches EditProc and goes to TakeDrop. Both paths end by
 * setting the edit's text, the one state they share.
 */
#include "platform/win/directory_edit.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "platform/win/panel.h"
#include "platform/win/window_text.h"

namespace platform {

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so a missing path would pass
  // without the first test.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder named in the edit, or the current drive's root.
std::wstring StartFolder(HWND edit) {
  const std::wstring text = WindowText(edit);
  if (!text.empty() && IsFolder(text)) return text;
  wchar_t dir[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, dir);
  // "D:\work\data" becomes "D:\".
  PathStripToRootW(dir);
  return dir;
}

int CALLBACK BrowseCallback(HWND dialog, UINT msg, LPARAM, LPARAM start) {
  // The dialog can take a selection only once it is initialized. TRUE says that start is a path
  // string and not an item list.
  if (msg == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

void Browse(HWND edit) {
  // Must live until the dialog closes: lParam carries a bare pointer to its characters.
  const std::wstring start = StartFolder(edit);
  BROWSEINFOW info{};
  info.hwndOwner = GetAncestor(edit, GA_ROOT);
  // The new dialog style needs COM initialized on the calling thread.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t path[MAX_PATH];
  if (SHGetPathFromIDListW(chosen, path)) SetWindowTextW(edit, path);
  CoTaskMemFree(chosen);
}

// The text up to and including the last "\" or ":".
std::wstring FolderPart(const std::wstring& path) {
  // "C:\data\a.txt" gives "C:\data\".
  const size_t cut = path.find_last_of(L"\\:");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

void TakeDrop(HWND edit, HDROP drop) {
  // Index 0 takes the first item when several are dropped. The length returned leaves out the
  // closing zero, hence n + 1 below.
  const UINT n = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(n + 1, L'\0');
  DragQueryFileW(drop, 0, path.data(), n + 1);
  path.resize(n);
  DragFinish(drop);
  if (path.empty()) return;
  SetWindowTextW(edit, (IsFolder(path) ? path : FolderPart(path)).c_str());
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_DROPFILES:
      TakeDrop(hwnd, reinterpret_cast<HDROP>(wp));
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, EditProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// The panel holding both windows reflects the button's click back to it.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR edit) {
  if (msg == ReflectedCommandMessage() && HIWORD(wp) == BN_CLICKED) {
    Browse(reinterpret_cast<HWND>(edit));
    return 0;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ButtonProc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

DirectoryEditWindows CreateDirectoryEdit(HWND parent, int x, int y, int width, int height, int id,
                                         const wchar_t* text) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const int buttonWidth = height;
  DirectoryEditWindows w{};
  w.edit = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, L"EDIT", text,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, x, y,
                           width - buttonWidth, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  // The button takes id + 1, so the caller must keep that number free.
  w.button =
      CreateWindowExW(0, L"BUTTON", L"...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                      x + width - buttonWidth, y, buttonWidth, height, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id + 1)), instance, nullptr);
  // The caller sees a failure as a null handle; a window that was made stays with its parent.
  if (!w.edit || !w.button) return w;
  SetWindowSubclass(w.edit, EditProc, 0, 0);
  SetWindowSubclass(w.button, ButtonProc, 0, reinterpret_cast<DWORD_PTR>(w.edit));
  SHAutoComplete(w.edit, SHACF_FILESYS_DIRS);
  return w;
}

}  // namespace platform
