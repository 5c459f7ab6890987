#pragma once
// The wizard's questions to the user, the Yes/No and the Retry/Cancel box,
// and the texts it composes for them. Texts are UTF-8. Which of them a run
// puts to its user is user_dialogue.h's to decide.
#include <string>
#include <string_view>

#include "platform/base/files_in_use.h"
#include "platform/win/message_box.h"

namespace app {

// The confirmation dialog; true only when the user chooses Yes. The
// question and its answer are logged. A question
// whose Yes destroys something makes No the default.
bool AskConfirmation(std::string_view text,
                     platform::DefaultAnswer byDefault = platform::DefaultAnswer::kYes);

// The question whether to try again: Retry (the default) and Cancel, the
// warning icon, the wizard as owner. True only for Retry; the close box
// answers Cancel. The question and its answer are logged.
bool AskRetry(std::string_view text);

// The question AskRetry asks when files to be replaced are in use: the
// looked-up request, then one line per holder by name or else per file,
// at most ten files and then "...".
// What the held files were to undergo.
enum class InUseBy { kReplacing, kRemoving };
std::string FilesInUseQuestion(const platform::FilesInUse& found,
                               InUseBy why = InUseBy::kReplacing);

// The question Cancel asks: two looked-up lines joined by one CR.
std::string CancelQuestion();

// The question before a removal of the program in installFolder: what
// goes, and that the shop's data stays.
std::string RemovalQuestion(const std::string& installFolder);

// What a run says when another run of Setup holds the PC.
std::string AnotherRunText();

// What a run says after undoing what runs cut short had left in `folders`
// (one a line); `complete` false when a file could not be put back.
std::string EarlierRunUndoneText(const std::string& folders, bool complete);

}  // namespace app
