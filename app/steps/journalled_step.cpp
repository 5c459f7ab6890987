#include "app/steps/journalled_step.h"

#include <exception>

#include "app/run/application.h"
#include "app/run/install_scope.h"
#include "app/steps/step_log.h"
#include "platform/base/format.h"
#include "platform/i18n/translate.h"

using platform::Format;
using platform::TranslateFormat;

namespace app {

namespace {

constexpr char kNotAllPutBack[] =
    "Niet alles kon worden teruggezet zoals het was: %s\r\n"
    "Sluit het programma dat dit bestand gebruikt. De volgende keer dat Setup start, "
    "wordt het terugzetten afgemaakt.";

}  // namespace

platform::JournalOptions StepJournalOptions() {
  platform::JournalOptions options;
  options.waiting = [] { ProcessMessages(); };
  // No other account may read an all-users install's journal, nor hold it
  // open to make it look like a live run's.
  options.admins_only = RunScope() == platform::InstallScope::kAllUsers;
  return options;
}

std::string UndoFailedStep(transfer::StepJournal& journal, const std::string& what,
                           std::string message) {
  platform::JournalReport report;
  try {
    report = journal.Undo();
  } catch (const std::exception& error) {
    report.state = platform::JournalReport::State::kIncomplete;
    report.failed.push_back(error.what());
  }
  LogJournalReport(what, report);
  // Only a file not put back is the user's business; what is left of the
  // journal itself the next run clears.
  if (!report.failed.empty()) {
    const std::string& failed = report.failed.front();
    message += "\r\n\r\n" + Format(TranslateFormat(kNotAllPutBack).c_str(), failed.c_str());
  }
  return message;
}

}  // namespace app
