#pragma once
// Replacing and creating files that another program holds for a moment: a
// virus scanner or the search indexer often opens a file just after it was
// closed, and Windows then refuses the rename or the creation.
#include <windows.h>

#include <functional>
#include <string>

constexpr int kHeldTries = 20;
constexpr DWORD kHeldPauseMs = 100;

// The errors a passing holder causes: access denied, sharing violation,
// lock violation.
bool IsHeldError(DWORD error);

// Runs `attempt` (which leaves its failure in GetLastError) until it
// succeeds, fails for another reason, or kHeldTries tries have failed.
// `waiting` runs between tries: a window's thread passes its messages there.
// Gives 0 on success, else the error of the last try.
DWORD RetryWhileHeld(const std::function<bool()>& attempt, const std::function<void()>& waiting);

// Renames `from` over `to` (both full paths), clearing the read-only mark of
// an existing `to` first, since Windows refuses to rename onto such a file.
// Waits out a holder as RetryWhileHeld does; 0 or the last error.
DWORD ReplaceFileWaiting(const std::wstring& from, const std::wstring& to,
                         const std::function<void()>& waiting);
