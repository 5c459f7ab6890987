/*
 * Tells whether a path names an existing file; a directory counts as none.
 */
#include "tests/win/shortcut/test_support.h"

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
