#pragma once
// The archive password as pack and unpack take it: from a file, never from
// the command line, where shell history and process lists would keep it.
#include <string>

namespace tools {

// The file's contents exactly, one final line end ("\n" or "\r\n") dropped,
// so a trailing blank stays part of the password: the rule the build uses
// for SETUP_ARCHIVE_PASSWORD_FILE. Throws SetupError when the file cannot
// be read.
std::string ReadPasswordFile(const std::string& path);

}  // namespace tools
