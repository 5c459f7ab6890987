#pragma once
// The SHA-256 of a file, as sha256sum prints it, so a publisher can compare
// what a server holds with what was released using any tool.
#include <string>

namespace tools {

// 64 lower-case hex digits; the file is read in pieces, never whole.
// Throws SetupError when it cannot be read.
std::string FileSha256(const std::string& path);

}  // namespace tools
