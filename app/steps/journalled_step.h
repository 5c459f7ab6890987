#pragma once
// A step's journal as this program keeps it, for the installation steps and
// the removal alike: the options it is opened with, and a failed step undone
// through it.
#include <string>

#include "platform/base/change_journal.h"
#include "transfer/step_journal.h"

namespace app {

// A step's journal: a program that holds a file for a moment is waited
// out with the window answering.
platform::JournalOptions StepJournalOptions();

// A failed step undone through its journal, the log listing each file put
// back or removed (under `what`). The message to show: the step's own, and,
// when a file could not be put back, which one and that the next run
// finishes the job.
std::string UndoFailedStep(transfer::StepJournal& journal, const std::string& what,
                           std::string message);

}  // namespace app
