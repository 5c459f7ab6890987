#include "app/steps/files_in_use.h"

#include "app/run/application.h"
#include "app/run/messages.h"
#include "app/run/setup_log.h"
#include "app/run/user_dialogue.h"
#include "platform/base/files.h"
#include "platform/i18n/translate.h"

namespace app {

namespace {

std::string FoundBy(platform::InUseFinder finder) {
  return finder == platform::InUseFinder::kRestartManager ? "the Restart Manager" : "the probe";
}

// The search without the files this run holds itself: its own program, its
// log and the catalogue files it has open (the first question opens them,
// so asked anew for each search). It replaces none of them.
platform::InUseSearch WithOwnFilesSkipped(platform::InUseSearch search) {
  search.skippedFiles.push_back(
      platform::FileContaining(reinterpret_cast<const void*>(&WithOwnFilesSkipped)));
  if (!SetupLogPath().empty()) search.skippedFiles.push_back(SetupLogPath());
  for (const std::string& catalogue : platform::CatalogueFilesHeld())
    search.skippedFiles.push_back(catalogue);
  // A large tree keeps the window answering; Cancel is heard there.
  search.passing = [] { ProcessMessages(); };
  return search;
}

}  // namespace

std::optional<StepResult> WhenFilesFree(const std::function<bool()>& givenUp,
                                        const std::string& folder,
                                        const platform::InUseSearch& search, StepOutcome silent,
                                        bool removing) {
  for (;;) {
    const platform::FilesInUse found =
        platform::FindFilesInUse(folder, WithOwnFilesSkipped(search));
    if (givenUp()) return StepResult{StepOutcome::kAbort, std::string()};
    if (!found.Any()) return std::nullopt;
    const std::string text =
        FilesInUseQuestion(found, removing ? InUseBy::kRemoving : InUseBy::kReplacing);
    LogLine("Files in use below " + folder + ", found by " + FoundBy(found.foundBy));
    switch (Dialogue().FilesInUse(text)) {
      case FilesInUseAnswer::kRetry:
        break;
      case FilesInUseAnswer::kCancel:
        return StepResult{StepOutcome::kStay, std::string()};
      case FilesInUseAnswer::kNobodyToAsk:
        return StepResult{silent, text};
    }
  }
}

}  // namespace app
