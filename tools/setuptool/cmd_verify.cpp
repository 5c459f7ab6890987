// setuptool verify: the wizard's check of an archive, on the build machine.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signature/archive_verify.h"
#include "platform/signature/openssl_keys.h"
#include "tools/setuptool/command.h"

namespace {

int VerifyCommand(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[0] != "--key") {
    std::fprintf(stderr, "usage: setuptool verify --key PUBLIC ARCHIVE\n");
    return 2;
  }
  try {
    const PublicKeyP256 key = ReadPublicKeyFile(args[1]);
    const SignatureVerdict verdict = VerifyArchiveFile(args[2], key);
    if (verdict == SignatureVerdict::Valid) {
      std::printf("%s: signed with key %s, the signature is valid\n", args[2].c_str(),
                  HexText(key.id.data(), key.id.size()).c_str());
      return 0;
    }
    std::fprintf(stderr, "%s: refused: %s\n", args[2].c_str(), VerdictText(verdict).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verify failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("verify", "--key PUBLIC ARCHIVE", VerifyCommand);
