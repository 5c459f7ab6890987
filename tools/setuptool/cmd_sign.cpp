// setuptool sign: puts the publisher's signature into an archive's comment.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signature/archive_sign.h"
#include "tools/setuptool/command.h"

namespace {

int SignCommand(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[0] != "--key") {
    std::fprintf(stderr, "usage: setuptool sign --key PRIVATE ARCHIVE\n");
    return 2;
  }
  try {
    const PrivateKeyP256 key = PrivateKeyP256::ReadFile(args[1]);
    const ReplacedComment old = SignArchiveFile(key, args[2]);
    const PublicKeyP256& pub = key.PublicKey();
    std::printf("Signed %s with key %s%s\n", args[2].c_str(),
                HexText(pub.id.data(), pub.id.size()).c_str(),
                old == ReplacedComment::Signature   ? " (replacing its earlier signature)"
                : old == ReplacedComment::OtherText ? " (replacing its archive comment)"
                                                    : "");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sign failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("sign", "--key PRIVATE ARCHIVE", SignCommand);
