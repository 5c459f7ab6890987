// setuptool sign: puts the publisher's signature into an archive's comment.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signature/archive_sign.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/signature_args.h"

namespace tools {

using platform::FileNameOf;
using platform::HexText;
using platform::PrivateKeyP256;
using platform::PublicKeyP256;
using platform::ReplacedComment;

namespace {

int SignCommand(const std::vector<std::string>& args) {
  const std::optional<SignatureArgs> parsed = ParseSignatureArgs(args);
  if (!parsed) {
    std::fprintf(stderr, "usage: setuptool sign --key PRIVATE [--name NAME] ARCHIVE\n");
    return 2;
  }
  try {
    const PrivateKeyP256 key = PrivateKeyP256::ReadFile(parsed->key);
    const std::string name = parsed->name.value_or(FileNameOf(parsed->archive));
    const ReplacedComment old = SignArchiveFile(key, parsed->archive, name);
    const PublicKeyP256& pub = key.PublicKey();
    std::printf("Signed %s as %s with key %s%s\n", parsed->archive.c_str(), name.c_str(),
                HexText(pub.id.data(), pub.id.size()).c_str(),
                old == ReplacedComment::kSignature   ? " (replacing its earlier signature)"
                : old == ReplacedComment::kOtherText ? " (replacing its archive comment)"
                                                     : "");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sign failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("sign", "--key PRIVATE [--name NAME] ARCHIVE", SignCommand);

}  // namespace tools
