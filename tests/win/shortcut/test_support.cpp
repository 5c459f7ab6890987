#include "tests/win/shortcut/test_support.h"

#include <filesystem>

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static int counter = 0;
  do {
    path_ = std::string(temp) + "shortcut-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
  } while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

ScratchFolder::~ScratchFolder() {
  // Without the trailing backslash: the folder itself is removed too, not
  // only what it holds.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path_.substr(0, path_.size() - 1)), ignored);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
