// setuptool sign: puts the publisher's signature into an archive's comment,
// with --version first the release into its central directory.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/signature/archive_sign.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/signature_args.h"
#include "zipformat/byte_sink.h"
#include "zipformat/byte_source.h"
#include "zipformat/release_version.h"
#include "zipformat/zip_release.h"

namespace tools {

using platform::FileNameOf;
using platform::HexText;
using platform::PrivateKeyP256;
using platform::PublicKeyP256;
using platform::ReplacedComment;
using platform::SetupError;
using zipformat::ReleaseVersion;

namespace fs = std::filesystem;

namespace {

// Shared by the registration and the usage error in SignCommand.
constexpr char kUsage[] = "--key PRIVATE [--name NAME] [--version A.B.C.D] ARCHIVE";

// Without a version the archive is signed directly; with one SignCommand goes through
// SignWithRelease.
struct SignArgs {
  SignatureArgs signature;
  std::optional<ReleaseVersion> version;
};

// --version is sign's own; the other arguments are those verify takes too.
std::optional<SignArgs> ParseArgs(std::vector<std::string> args) {
  SignArgs parsed;
  for (size_t i = 0; i + 2 < args.size();) {
    if (args[i] != "--version") {
      i += 2;
      continue;
    }
    // A second --version is refused rather than overriding the first.
    if (parsed.version) return std::nullopt;
    parsed.version = ReleaseVersion::Parse(args[i + 1]);
    if (!parsed.version) return std::nullopt;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  std::optional<SignatureArgs> signature = ParseSignatureArgs(args);
  if (!signature) return std::nullopt;
  parsed.signature = std::move(*signature);
  return parsed;
}

// The archive with its release set and signed, made as a copy beside it
// and renamed over it only once both are done: a failure leaves it as it was.
ReplacedComment SignWithRelease(const PrivateKeyP256& key, const std::string& archive,
                                const std::string& name, const ReleaseVersion& version) {
  const std::string copy = archive + ".~release";
  std::error_code ignored;
  // Clears a copy left by an interrupted run; that there is usually none is no error, so the
  // result is ignored.
  fs::remove(copy, ignored);
  try {
    platform::ReplaceWithNewCopy(copy, copy + ".~new", [&](platform::NewFile& file) {
      zipformat::InputFile in(archive);
      zipformat::FileSink out(file, copy);
      try {
        // Errors are rethrown with the archive's name in front, so the user reads the name they
        // gave.
        zipformat::CopyWithRelease(in, out, version);
      } catch (const SetupError& e) {
        throw SetupError(archive + ": " + e.what());
      }
    });
    // Signing follows the release, so the signature is made over the archive in its final form.
    // The name is passed on its own because the copy's file name ends in ".~release".
    const ReplacedComment old = platform::SignArchiveFile(key, copy, name);
    std::string reason;
    if (!platform::MoveOver(
            copy, archive, [] {}, reason))
      throw SetupError("Cannot replace " + archive + ": " + reason);
    return old;
  } catch (...) {
    // Reached from any failure, including a refused MoveOver. The copy is removed and the first
    // exception goes on to SignCommand.
    fs::remove(copy, ignored);
    throw;
  }
}

int SignCommand(const std::vector<std::string>& args) {
  const std::optional<SignArgs> parsed = ParseArgs(args);
  if (!parsed) {
    std::fprintf(stderr, "usage: setuptool sign %s\n", kUsage);
    return 2;
  }
  const SignatureArgs& sign = parsed->signature;
  try {
    const PrivateKeyP256 key = PrivateKeyP256::ReadFile(sign.key);
    // The default is the archive's file name without its folder, the same one verify falls back
    // on, so the two agree when neither is given --name.
    const std::string name = sign.name.value_or(FileNameOf(sign.archive));
    const ReplacedComment old = parsed->version
                                    ? SignWithRelease(key, sign.archive, name, *parsed->version)
                                    : SignArchiveFile(key, sign.archive, name);
    const PublicKeyP256& pub = key.PublicKey();
    std::printf("Signed %s as %s with key %s%s%s\n", sign.archive.c_str(), name.c_str(),
                HexText(pub.id.data(), pub.id.size()).c_str(),
                parsed->version ? (", release " + parsed->version->Text()).c_str() : "",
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

SETUPTOOL_COMMAND("sign", kUsage, SignCommand);

}  // namespace tools
