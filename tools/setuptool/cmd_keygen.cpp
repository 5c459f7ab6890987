// setuptool keygen: the publisher's key pair. The private key stays with
// the publisher; the public one is what a build of Setup.exe carries.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signature/openssl_keys.h"
#include "tools/setuptool/command.h"

namespace tools {

using platform::GenerateKeyPair;
using platform::HexText;
using platform::PublicKeyP256;
using platform::ReadPublicKeyFile;

namespace {

int KeygenCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: setuptool keygen PRIVATE PUBLIC\n");
    return 2;
  }
  try {
    GenerateKeyPair(args[0], args[1]);
    const PublicKeyP256 key = ReadPublicKeyFile(args[1]);
    std::printf("Made key %s: private key %s (keep it secret), public key %s\n",
                HexText(key.id.data(), key.id.size()).c_str(), args[0].c_str(), args[1].c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keygen failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("keygen", "PRIVATE PUBLIC", KeygenCommand);

}  // namespace tools
