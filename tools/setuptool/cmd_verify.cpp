// setuptool verify: the wizard's check of an archive, on the build machine.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signature/archive_sign.h"
#include "platform/signature/archive_verify.h"
#include "platform/signature/openssl_keys.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/signature_args.h"

namespace tools {

using platform::FileNameOf;
using platform::HexText;
using platform::PublicKeyP256;
using platform::ReadPublicKeyFile;
using platform::SignatureVerdict;

namespace {

// Returns 0 only for a valid signature, 1 for a refused archive or a failure such as an unreadable
// key, and 2 for a malformed command line, so a build script can rely on the exit code.
int VerifyCommand(const std::vector<std::string>& args) {
  // The parser is shared with sign, but --key names the public key file here and the private one
  // there.
  const std::optional<SignatureArgs> parsed = ParseSignatureArgs(args);
  if (!parsed) {
    std::fprintf(stderr, "usage: setuptool verify --key PUBLIC [--name NAME] ARCHIVE\n");
    return 2;
  }
  try {
    const PublicKeyP256 key = ReadPublicKeyFile(parsed->key);
    // An archive renamed since it was signed needs --name with the name it was signed under.
    const std::string name = parsed->name.value_or(FileNameOf(parsed->archive));
    const SignatureVerdict verdict = VerifyArchiveFile(parsed->archive, name, key);
    if (verdict == SignatureVerdict::kValid) {
      std::printf("%s: signed as %s with key %s, the signature is valid\n", parsed->archive.c_str(),
                  name.c_str(), HexText(key.id.data(), key.id.size()).c_str());
      return 0;
    }
    // A refusal is a verdict, not an exception, so it gets its own message with the reason.
    std::fprintf(stderr, "%s: refused as %s: %s\n", parsed->archive.c_str(), name.c_str(),
                 VerdictText(verdict).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verify failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("verify", "--key PUBLIC [--name NAME] ARCHIVE", VerifyCommand);

}  // namespace tools
