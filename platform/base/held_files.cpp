/*
 * Retries a file operation with a fixed pause while its error is one a passing holder causes, and
 * builds the replacing rename on that loop.
 */
#include "platform/base/held_files.h"

bool IsHeldError(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

DWORD RetryWhileHeld(const std::function<bool()>& attempt, const std::function<void()>& waiting) {
  DWORD error = ERROR_SUCCESS;
  for (int tried = 1;; ++tried) {
    if (attempt()) return ERROR_SUCCESS;
    // Read before `waiting` runs, whose own calls could overwrite it.
    error = GetLastError();
    // The last try returns without a pause: 20 tries make 19 pauses, about 1.9 seconds.
    if (!IsHeldError(error) || tried == kHeldTries) return error;
    if (waiting) waiting();
    Sleep(kHeldPauseMs);
  }
}

DWORD ReplaceFileWaiting(const std::wstring& from, const std::wstring& to,
                         const std::function<void()>& waiting) {
  return RetryWhileHeld(
      [&] {
        const DWORD attributes = GetFileAttributesW(to.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
          const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
          // A file marked read-only and nothing else leaves 0, so FILE_ATTRIBUTE_NORMAL stands in.
          SetFileAttributesW(to.c_str(), cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
        }
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
      },
      waiting);
}
