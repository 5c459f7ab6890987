// setuptool unpack: unpacks an archive through the engine's own exports,
// exactly as the wizard's ZIP component drives them. With --journal, as the
// wizard's steps do: every change written in the folder's journal first,
// committed when the archive is unpacked and undone when it is not.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/engine_unpack.h"
#include "tools/setuptool/password_file.h"
#include "transfer/step_journal.h"
#include "zipformat/byte_source.h"

namespace tools {

namespace {

constexpr char kUsage[] = "--password-file FILE [--journal] ARCHIVE DIR";

int UnpackCommand(const std::vector<std::string>& given) {
  std::vector<std::string> args = given;
  bool journalled = false;
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == "--journal") {
      journalled = true;
      args.erase(it);
      break;
    }
  }
  if (args.size() != 4 || args[0] != "--password-file") {
    std::fprintf(stderr, "usage: setuptool unpack %s\n", kUsage);
    return 2;
  }
  const std::string& archive = args[2];
  const std::string& folder = args[3];
  std::string password;
  std::optional<transfer::StepJournal> journal;
  try {
    password = ReadPasswordFile(args[1]);
    const bool made = !std::filesystem::is_directory(folder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // the tool's choice; the engine never does
    if (journalled) {
      journal.emplace(folder, made);
      zipformat::InputFile source(archive);
      journal->WillUnpack(source, folder);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unpack failed: %s\n", e.what());
    return 1;
  }
  const EngineUnpack outcome =
      UnpackWithEngine(archive, folder, password, [](int error, const std::string& text) {
        std::fprintf(stderr, "error %d: %s\n", error, text.c_str());
      });
  if (journal) {
    try {
      if (outcome.Succeeded()) {
        journal->Commit();
      } else {
        const platform::JournalReport report = journal->Undo();
        std::fprintf(stderr, "undone: %zu file(s) put back, %zu removed%s\n",
                     report.put_back.size(), report.removed.size(),
                     report.state == platform::JournalReport::State::kIncomplete
                         ? "; not everything, the journal is kept"
                         : "");
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "journal: %s\n", e.what());
      return 1;
    }
  }
  if (outcome.result < 0) {
    std::fprintf(stderr, "unpack failed: engine result %d\n", outcome.result);
    return 1;
  }
  std::printf("Unpacked %d entries into %s\n", outcome.result, folder.c_str());
  return outcome.errors == 0 ? 0 : 1;
}

}  // namespace

SETUPTOOL_COMMAND("unpack", kUsage, UnpackCommand);

}  // namespace tools
