// setuptool unpack: unpacks an archive through the engine's own exports,
// exactly as the wizard's ZIP component drives them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_abi.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/password_file.h"

namespace tools {

namespace {

struct Outcome {
  int errors = 0;
};

void DZ_API OnReport(const DZReport* r, void* user) {
  auto& outcome = *static_cast<Outcome*>(user);
  if (r->kind == DZ_REPORT_MESSAGE && r->error != 0) {
    ++outcome.errors;
    std::fprintf(stderr, "error %d: %s\n", r->error, r->text ? r->text : "");
  }
}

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
  Outcome outcome;
  DZExecParams p{};
  p.size = sizeof p;
  p.archive = args[2].c_str();
  p.base_folder = args[3].c_str();
  p.options = DZ_OPT_DIR_NAMES | DZ_OPT_OVERWRITE;
  p.password = password.c_str();
  p.callback = OnReport;
  p.user = &outcome;
  const int32_t result = DZ_UnzExec(&p);
  if (result < 0) {
    std::fprintf(stderr, "unpack failed: engine result %d\n", result);
    return 1;
  }
  std::printf("Unpacked %d entries into %s\n", result, args[3].c_str());
  return outcome.errors == 0 ? 0 : 1;
}

}  // namespace

SETUPTOOL_COMMAND("unpack", "--password-file FILE ARCHIVE DIR", UnpackCommand);

}  // namespace tools
