#pragma once
// The arguments sign and verify share: --key FILE [--name NAME] ARCHIVE.
// The name is the one the archive is published under; without --name it is
// the archive file's own.
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct SignatureArgs {
  std::string key;
  std::optional<std::string> name;
  std::string archive;
};

inline std::optional<SignatureArgs> ParseSignatureArgs(const std::vector<std::string>& args) {
  SignatureArgs parsed;
  bool haveKey = false;
  size_t i = 0;
  for (; i + 1 < args.size(); i += 2) {
    if (args[i] == "--key" && !haveKey) {
      parsed.key = args[i + 1];
      haveKey = true;
    } else if (args[i] == "--name" && !parsed.name) {
      parsed.name = args[i + 1];
    } else {
      break;
    }
  }
  if (!haveKey || i + 1 != args.size()) return std::nullopt;
  parsed.archive = args[i];
  return parsed;
}

}  // namespace tools
