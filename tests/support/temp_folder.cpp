/*
 * Makes a folder of its own for each TempFolder object and deletes it in the destructor.
 * Constructor and destructor share Remove, which has one form for Windows and one for other
 * systems, as has ProcessId. The constructor settles path_ first, because both the folder and
 * text_ are made from it.
 */
#include "tests/support/temp_folder.h"

#include <atomic>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tests {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Read-only files go too; a linked folder is removed, not followed. What
// cannot be removed stays without a word: a test's verdict never hangs on
// its clean-up.
void RemoveTree(const std::wstring& base) {
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // In a do-while, continue still evaluates the condition, so the search moves on. Without
      // this test the recursion would enter the folder itself and its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = base + L"\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path);
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
      } else {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(base.c_str());
}

void Remove(const fs::path& folder) { RemoveTree(folder.wstring()); }
unsigned long ProcessId() { return GetCurrentProcessId(); }
#else
void Remove(const fs::path& folder) {
  // With an error_code a failed removal does not throw, which would end the program when it
  // happens in the destructor.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
#endif

}  // namespace

TempFolder::TempFolder(const std::string& purpose) {
  // One count for the whole process, atomic so that threads do not get the same number: process
  // 4242 makes test-4242-1, then test-4242-2.
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          fs::u8path(purpose + "-" + std::to_string(ProcessId()) + "-" + std::to_string(++counter));
  Remove(path_);
  fs::create_directories(path_);
  text_ = path_.u8string() + static_cast<char>(fs::path::preferred_separator);
}

TempFolder::~TempFolder() { Remove(path_); }

}  // namespace tests
