/*
 * Puts the run's questions, errors and notices either to the user in message boxes or into the log
 * with a fixed answer. ChooseDialogue picks one of two UserDialogue implementations from the run
 * mode, and callers reach it through Dialogue(). Where an event is both logged and shown, the log
 * line comes first, so it is in the file while the box waits for its click. The unattended
 * implementation reads RunOptions(), so UseCommandLine has to come before its first question about
 * data.
 */
#include "app/run/user_dialogue.h"

#include "app/run/application.h"
#include "app/run/messages.h"
#include "app/run/run_options.h"
#include "app/run/setup_log.h"
#include "platform/i18n/translate.h"
#include "platform/win/message_box.h"

using platform::DefaultAnswer;
using platform::ShowMessageBox;

namespace app {

namespace {

void ShowStepErrorBox(std::string_view text) {
  LogLine("Error box: " + std::string(text));
  ShowMessageBox(MainWindow(), text, ApplicationTitle(), MB_SYSTEMMODAL | MB_ICONERROR | MB_OK);
}

// Does no logging itself: both callers write the refusal to the log before they call it.
void ShowRefusalBox(const std::string& text) {
  ShowMessageBox(MainWindow(), text, ApplicationTitle(), MB_SYSTEMMODAL | MB_ICONERROR | MB_OK);
}

void ShowHelpBox() {
  ShowMessageBox(nullptr, CommandLineHelpText(), ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
}

// The wizard as the user walks it.
class Interactive : public UserDialogue {
 public:
  bool ShowsWindow() const override { return true; }
  bool ChoosesAgain() const override { return true; }
  bool WalksPages() const override { return false; }

  void StepError(std::string_view text) override { ShowStepErrorBox(text); }
  void EscapedError(std::string_view text) override {
    LogLine("Error box: " + std::string(text));
    ShowMessageBox(MainWindow(), text, ApplicationTitle(), MB_OK | MB_ICONERROR);
  }
  bool MayReplaceData(const std::string& question, const std::string&) override {
    return AskConfirmation(question, DefaultAnswer::kNo);
  }
  bool MayRemove(const std::string& question) override {
    return AskConfirmation(question, DefaultAnswer::kNo);
  }
  void Removed(const std::string& text) override {
    LogLine("Box: " + text);
    ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
  }
  FilesInUseAnswer FilesInUse(const std::string& question) override {
    // Whatever is not a Retry counts as Cancel; kNobodyToAsk never comes from a run with a user.
    return AskRetry(question) ? FilesInUseAnswer::kRetry : FilesInUseAnswer::kCancel;
  }
  void CommandLineRefused(const CommandLineRefusal& refusal) override {
    const std::string text = RefusalText(refusal);
    LogLine("Command line refused: " + text);
    ShowRefusalBox(text);
  }
  void Help() override {
    LogLine("Help asked for");
    ShowHelpBox();
  }
  void AnotherRunGoing(const std::string& text) override {
    LogLine("Another run of Setup is going: " + text);
    ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
  }
  void EarlierRunUndone(const std::string& text) override {
    LogLine("Box: " + text);
    ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
  }
};

// /SILENT and /VERYSILENT: the pages walk themselves and the steps ask
// nothing; their errors go to the log and the exit code. A silent run still
// shows its window and the boxes before the wizard starts; a very silent
// one shows nothing.
class Unattended : public UserDialogue {
 public:
  // The report function set here captures nothing, so it does not depend on how long this object
  // lives.
  explicit Unattended(bool seen) : seen_(seen) {
    // No click is waited for, not even a box about the catalogue.
    platform::SetLocalizationProblemReport(
        [](const std::string& text) { LogLine("Localization problem: " + text); });
  }

  bool ShowsWindow() const override { return seen_; }
  bool ChoosesAgain() const override { return false; }
  bool WalksPages() const override { return true; }

  void StepError(std::string_view text) override { Unshown(text); }
  void EscapedError(std::string_view text) override { Unshown(text); }
  bool MayReplaceData(const std::string& question, const std::string& existingDataSet) override {
    LogLine("Question: " + question);
    if (RunOptions().replaceData) {
      LogLine("Answer: Yes (/REPLACEDATA)");
      return true;
    }
    LogLine("Answer: No (no /REPLACEDATA): the data set in " + existingDataSet +
            " is kept and used as an existing data set");
    // The answer No alone would not tell the page walker which data set to go on with; it fetches
    // this location through TakeKeptDataSet. With /REPLACEDATA nothing is stored.
    KeepDataSet(existingDataSet);
    return false;
  }
  bool MayRemove(const std::string& question) override {
    LogLine("Question: " + question);
    LogLine("Answer: Yes (a silent run asked for the removal)");
    return true;
  }
  void Removed(const std::string& text) override { LogLine("No box in a silent run: " + text); }
  FilesInUseAnswer FilesInUse(const std::string&) override {
    // A kRetry here would send the step to look again with nobody there to close the files.
    return FilesInUseAnswer::kNobodyToAsk;
  }
  void CommandLineRefused(const CommandLineRefusal& refusal) override {
    const std::string text = RefusalText(refusal);
    LogLine("Command line refused: " + text);
    // Both silent modes have logged the refusal by now; only a run with seen_ set adds the box.
    if (seen_) ShowRefusalBox(text);
  }
  void Help() override {
    LogLine("Help asked for");
    if (seen_) ShowHelpBox();
  }
  void AnotherRunGoing(const std::string& text) override {
    LogLine("Another run of Setup is going (no box in a silent run): " + text);
  }
  void EarlierRunUndone(const std::string& text) override {
    LogLine("No box in a silent run: " + text);
  }

 private:
  // Both kinds of error end here even when the window shows, because a box would hold up the run
  // until someone clicked it.
  static void Unshown(std::string_view text) {
    LogLine("Error (no box in a silent run): " + std::string(text));
  }

  // True for /SILENT, false for /VERYSILENT: decides on the window and on the refusal and help
  // boxes, and on nothing else.
  bool seen_;
};

// Null until ChooseDialogue or the first call of Dialogue() fills it.
std::unique_ptr<UserDialogue> g_dialogue;

}  // namespace

// Destroys the dialogue that was there, so a reference obtained earlier from Dialogue() must not
// be used after this call.
void ChooseDialogue(RunMode mode) {
  if (mode == RunMode::kInteractive)
    g_dialogue = std::make_unique<Interactive>();
  else
    g_dialogue = std::make_unique<Unattended>(mode == RunMode::kSilent);
}

UserDialogue& Dialogue() {
  // Something that has to be reported before the mode is chosen thus still gets its box; a later
  // ChooseDialogue replaces this object.
  if (!g_dialogue) g_dialogue = std::make_unique<Interactive>();
  return *g_dialogue;
}

}  // namespace app
