/*
 * Creates the edit and button pair on a test window and checks it from outside, through window
 * rectangles, text and messages. Drops are simulated by building the memory block that
 * WM_DROPFILES carries and sending it straight to the edit, so no shell or mouse takes part.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <string>
#include <vector>

#include "platform/win/directory_edit.h"
#include "platform/win/window_text.h"
#include "tests/support/temp_folder.h"
#include "tests/win/controls/test_window.h"

using platform::CreateDirectoryEdit;
using platform::DirectoryEditWindows;
using platform::WindowText;

namespace {

// What the shell hands over when one file or folder is dropped.
HDROP OneDroppedPath(const std::wstring& path) {
  // The two extra characters are the null ending the path and the null ending the list of names.
  // GHND zeroes the block, so neither is written: a path of 10 characters takes 24 bytes after the
  // header.
  const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(mem));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  memcpy(header + 1, path.c_str(), path.size() * sizeof(wchar_t));
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

TEST(DirectoryEdit, EditAndButtonShareTheBox) {
  TestWindow host;
  const DirectoryEditWindows w = CreateDirectoryEdit(host.Handle(), 16, 288, 377, 21, 1, L"X");
  RECT edit, button;
  GetWindowRect(w.edit, &edit);
  GetWindowRect(w.button, &button);
  EXPECT_EQ(edit.right, button.left);
  EXPECT_EQ(button.right - edit.left, 377);
  EXPECT_EQ(button.bottom - button.top, 21);
  EXPECT_EQ(WindowText(w.edit), L"X");
}

TEST(DirectoryEdit, DropGivesTheFolderOrTheDroppedFilesFolder) {
  TestWindow host;
  const tests::TempFolder folder("dir edit drop");
  const std::wstring base = folder.path().wstring();
  const std::wstring file = base + L"\\gegevens.dat";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  const struct {
    std::wstring dropped;
    std::wstring text;
  } cases[] = {
      {base, base},
      {file, base + L"\\"},
  };
  for (const auto& c : cases) {
    const DirectoryEditWindows w = CreateDirectoryEdit(host.Handle(), 0, 0, 377, 21, 1, L"");
    SendMessageW(w.edit, WM_DROPFILES, reinterpret_cast<WPARAM>(OneDroppedPath(c.dropped)), 0);
    EXPECT_EQ(WindowText(w.edit), c.text);
    DestroyWindow(w.edit);
    DestroyWindow(w.button);
  }
}

}  // namespace
