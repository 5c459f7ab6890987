#pragma once
// Removing a test's temporary folder with everything in it. Windows only.
#include <string>

namespace tests {

// Removes folder (with or without a final backslash) and all below it, read-
// only files included; what cannot be removed stays, without a word, since a
// test's verdict never hangs on its clean-up. Linked folders are removed, not
// followed.
void RemoveTree(const std::wstring& folder);

}  // namespace tests
