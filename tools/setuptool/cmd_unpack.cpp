// setuptool unpack: unpacks an archive through the engine's own exports,
// exactly as the wizard's ZIP component drives them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/setuptool/command.h"
#include "tools/setuptool/engine_unpack.h"
#include "tools/setuptool/password_file.h"

namespace tools {

namespace {

int UnpackCommand(const std::vector<std::string>& args) {
  if (args.size() != 4 || args[0] != "--password-file") {
    std::fprintf(stderr, "usage: setuptool unpack --password-file FILE ARCHIVE DIR\n");
    return 2;
  }
  std::string password;
  try {
    password = ReadPasswordFile(args[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unpack failed: %s\n", e.what());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(args[3], ec);  // the tool's choice; the engine never does
  const EngineUnpack outcome =
      UnpackWithEngine(args[2], args[3], password, [](int error, const std::string& text) {
        std::fprintf(stderr, "error %d: %s\n", error, text.c_str());
      });
  if (outcome.result < 0) {
    std::fprintf(stderr, "unpack failed: engine result %d\n", outcome.result);
    return 1;
  }
  std::printf("Unpacked %d entries into %s\n", outcome.result, args[3].c_str());
  return outcome.errors == 0 ? 0 : 1;
}

}  // namespace

SETUPTOOL_COMMAND("unpack", "--password-file FILE ARCHIVE DIR", UnpackCommand);

}  // namespace tools
