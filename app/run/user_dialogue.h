#pragma once
// How this run talks with its user, decided once at start from the command
// line: the steps' questions and error boxes, the report of an error that
// escapes a handler, the boxes shown before the wizard starts, whether the
// window shows and who presses its buttons. The wizard asks and shows; a
// silent run answers from its options, writes to the log instead of a box
// and walks its pages itself; a very silent one shows nothing at all.
// Cancel, pressed by a user, is the user's own question: it always asks.
#include <memory>
#include <string>
#include <string_view>

#include "app/run/command_line.h"

namespace app {

// What the question about files in use came to.
enum class FilesInUseAnswer {
  kRetry,        // the user closed them and chose Retry: look again
  kCancel,       // the user chose Cancel: back to the page
  kNobodyToAsk,  // a silent run: the step ends with its own outcome
};

// Whatever acts on the pages in the user's place, for as long as it lives.
class PagesInOtherHands {
 public:
  virtual ~PagesInOtherHands() = default;
};

class UserDialogue {
 public:
  virtual ~UserDialogue() = default;

  // Whether the wizard's window is on the screen.
  virtual bool ShowsWindow() const = 0;
  // Whether someone can choose again on a page a step sends the run back
  // to: a silent run checks what it cannot choose again before it starts.
  virtual bool ChoosesAgain() const = 0;
  // Whether the pages walk themselves (a silent run's PageWalker, which the
  // entry makes for the window), not the user.
  virtual bool WalksPages() const = 0;

  // A step's error: the system-modal box over the wizard, shown as given.
  virtual void StepError(std::string_view text) = 0;
  // An error that escaped a handler: the application's error box.
  virtual void EscapedError(std::string_view text) = 0;
  // Whether an existing data set (in existingDataSet) may be replaced by an
  // empty one: the user's answer, No the default; a silent run answers
  // with /REPLACEDATA, and a No keeps the data set to go on with.
  virtual bool MayReplaceData(const std::string& question, const std::string& existingDataSet) = 0;
  // Whether the installed program may be removed (/UNINSTALL): the user's
  // answer, No the default; a silent run was asked for the removal.
  virtual bool MayRemove(const std::string& question) = 0;
  // The removal is done: a box in a run the user walks; the log in every
  // run.
  virtual void Removed(const std::string& text) = 0;
  // Files in use (the question names them): Retry or Cancel.
  virtual FilesInUseAnswer FilesInUse(const std::string& question) = 0;

  // Boxes before or beside the pages: the command line's refusal and the
  // help text (/? or /HELP). Both are logged.
  virtual void CommandLineRefused(const CommandLineRefusal& refusal) = 0;
  virtual void Help() = 0;
  // Another run of Setup is going on the PC: this one changes nothing. A
  // box in a run the user walks; the log only in a silent one.
  virtual void AnotherRunGoing(const std::string& text) = 0;
  // What a run cut short had left was undone (or not all of it): a box in
  // a run the user walks; the log in every run.
  virtual void EarlierRunUndone(const std::string& text) = 0;
};

// Chooses the run's dialogue from its mode, once, before the window is
// made; Dialogue() is the wizard's until then.
void ChooseDialogue(RunMode mode);
UserDialogue& Dialogue();

}  // namespace app
