// setuptool pack: makes the archives the publisher uploads, with the same
// format code the engine reads them with.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "tools/setuptool/archive_pack.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/password_file.h"

using platform::SetupError;

namespace tools {

namespace {

int PackCommand(const std::vector<std::string>& args) {
  if (args.size() != 4 || args[0] != "--password-file") {
    std::fprintf(stderr, "usage: setuptool pack --password-file FILE ARCHIVE DIR\n");
    return 2;
  }
  try {
    const std::string password = ReadPasswordFile(args[1]);
    if (!std::filesystem::is_directory(args[3])) throw SetupError(args[3] + " is not a folder");
    const size_t entries = PackFolder(password, args[2], args[3]);
    std::printf("Packed %zu entries into %s\n", entries, args[2].c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pack failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("pack", "--password-file FILE ARCHIVE DIR", PackCommand);

}  // namespace tools
