// The page flow: what the bar's buttons do on each page, and the pages the
// installation steps' outcomes lead to. The state lives in the controls: the
// page shown, which of Next and Finish lies in front, whether Cancel is
// visible and whether Next is enabled.
#include <exception>
#include <optional>

#include "app/record/install_record.h"
#include "app/run/application.h"
#include "app/run/messages.h"
#include "app/run/run_options.h"
#include "app/run/run_outcome.h"
#include "app/run/setup_log.h"
#include "app/run/user_dialogue.h"
#include "app/steps/data_options.h"
#include "app/steps/install_steps.h"
#include "app/window/main_form.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/win/drive_combo.h"
#include "platform/win/integer_edit.h"
#include "platform/win/window_text.h"
#include "transfer/download.h"

using platform::BringToFront;
using platform::DriveComboDrive;
using platform::IntegerEditValue;
using platform::IsChecked;
using platform::Narrow;
using platform::PageContainer;
using platform::Widen;
using platform::WindowText;
using platform::WithTrailingBackslash;

namespace app {

namespace {

// A step disables Next while it has the keyboard focus, which leaves the
// focus nowhere; the button in front takes it once the handler ends, on
// every way out, so Tab and Enter work without a click.
class FocusFrontButtonAtEnd {
 public:
  explicit FocusFrontButtonAtEnd(const TfrmMain& form) : form_(form) {}
  ~FocusFrontButtonAtEnd() { SetFocus(form_.FrontButton()); }
  FocusFrontButtonAtEnd(const FocusFrontButtonAtEnd&) = delete;
  FocusFrontButtonAtEnd& operator=(const FocusFrontButtonAtEnd&) = delete;

 private:
  const TfrmMain& form_;
};

// Next disabled while a step works, enabled again on every way out where it
// still lies in front: once Finish covers it (the Einde or the Abort page),
// it stays disabled, so no key can reach it there. The hourglass goes first
// (BusyCursor is declared after this).
class NextDisabled {
 public:
  explicit NextDisabled(const TfrmMain& form) : form_(form) { EnableWindow(form_.btNEXT, FALSE); }
  ~NextDisabled() {
    if (form_.FrontButton() == form_.btNEXT) EnableWindow(form_.btNEXT, TRUE);
  }
  NextDisabled(const NextDisabled&) = delete;
  NextDisabled& operator=(const NextDisabled&) = delete;

 private:
  const TfrmMain& form_;
};

// Back on the page a step started from when it ends there (a refused data
// location, a kept data set, files in use that the user would not close),
// on every way out, a lookup that raises included: the choices are as the
// user left them and Next can be tried again. A Cancel answered meanwhile
// keeps the abort page.
class BackToStartPage {
 public:
  // start: the page the step started from; working: the page it works on.
  BackToStartPage(PageContainer& pages, int start, int working)
      : pages_(pages), start_(start), working_(working) {}
  ~BackToStartPage() {
    if (active_ && pages_.PageIndex() == working_) pages_.SetPageIndex(start_);
  }
  BackToStartPage(const BackToStartPage&) = delete;
  BackToStartPage& operator=(const BackToStartPage&) = delete;
  // The step goes on after all.
  void Dismiss() { active_ = false; }

 private:
  PageContainer& pages_;
  int start_;
  int working_;
  bool active_ = true;
};

// An error that leaves a step past its own handling (a message lookup that
// raises while a question is built) counts as the step's refusal for the
// exit code: the user may still put it right with another Next, and a run
// that ends there says which step it was.
class EscapingErrorCounts {
 public:
  explicit EscapingErrorCounts(ExitCode code)
      : code_(code), escaping_(std::uncaught_exceptions()) {}
  ~EscapingErrorCounts() {
    if (std::uncaught_exceptions() > escaping_) Outcome().Refused(code_);
  }
  EscapingErrorCounts(const EscapingErrorCounts&) = delete;
  EscapingErrorCounts& operator=(const EscapingErrorCounts&) = delete;

 private:
  ExitCode code_;
  int escaping_;
};

}  // namespace

void TfrmMain::btNEXTClick() {
  const int page = Notebook1.PageIndex();
  std::optional<FocusFrontButtonAtEnd> focus;
  if (page == kProxySettingsPage || page == kDataPage) focus.emplace(*this);
  switch (page) {
    case kProxySettingsPage:
      if (InstallProgramStep() == StepOutcome::kStay) return;
      break;
    case kDataPage:
      if (InstallDataStep() == StepOutcome::kStay) return;
      break;
    default:
      break;
  }
  // Read anew: a step may have left another page shown. From the last page
  // this asks for a page that does not exist, which changes nothing.
  Notebook1.SetPageIndex(Notebook1.PageIndex() + 1);
}

void TfrmMain::btCANCELClick() {
  if (!AskConfirmation(CancelQuestion())) return;
  Outcome().Cancelled();
  // Nothing is undone: the wizard only ends on the abort page.
  ShowAbortPage();
}

void TfrmMain::btFINISHClick() { Close(); }

bool TfrmMain::MayClose() const {
  if (!RunOptions().noCancel || Notebook1.PageIndex() >= kEindePage) return true;
  LogLine("The close box does nothing (/NOCANCEL)");
  return false;
}

// The chosen data option is read only when the data step runs.
void TfrmMain::rbSERVERClick() {}

void TfrmMain::ShowAbortPage() {
  Notebook1.SetPageIndex(Notebook1.PageCount() - 1);
  BringFinishToFront();
  ShowWindow(btCANCEL, SW_HIDE);
}

void TfrmMain::BringFinishToFront() {
  BringToFront(btFINISH);
  EnableWindow(btFINISH, TRUE);
  EnableWindow(btNEXT, FALSE);
}

HWND TfrmMain::FrontButton() const {
  for (HWND w = GetWindow(btNEXT, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == btNEXT || w == btFINISH) return w;
  return btNEXT;
}

void TfrmMain::ApplyProxySettings() {
  transfer::ApplyProxySettings(IdHTTP, IsChecked(PROXY_USE), Narrow(WindowText(PROXY_SERVER)),
                               IntegerEditValue(PROXY_POORT));
}

std::string TfrmMain::InstallFolder() const {
  return InstallFolderOn(static_cast<char>(DriveComboDrive(InstallDrive)));
}

// A download tries again on a bad line, but not for a user who has given
// up: Cancel answered Yes (the abort page) or the window closed.
StepComponents TfrmMain::StepParts() {
  return {IdHTTP, ZipMaster, JvDataEmbedded1, ProgressFollower, [this] {
            return Notebook1.PageIndex() == Notebook1.PageCount() - 1 || ApplicationTerminating();
          }};
}

// The steps run inside btNEXTClick, on the page after the one Next was
// clicked on; only their first pass over pending messages and the
// components' passes let the user act meanwhile.
StepOutcome TfrmMain::InstallProgramStep() {
  Outcome().ClearRefusal();
  EscapingErrorCounts escaping(kExitProgramFailed);
  NextDisabled nextDisabled(*this);
  Notebook1.SetPageIndex(Notebook1.PageIndex() + 1);
  BusyCursor busy;
  ProcessMessages();

  ApplyProxySettings();
  const std::string installFolder = InstallFolder();
  LogLine("Program installation into " + installFolder + ", " + transfer::ProxyInUse(IdHTTP));
  std::string dataLocation = StartingDataLocation(installFolder);
  // Nobody can choose on the data page of a silent run: it goes on with
  // what the installation chose before, where it knows.
  if (!Dialogue().ChoosesAgain()) {
    if (std::optional<std::string> recorded = RecordedDataSet(installFolder)) {
      SendMessageW(rbSERVER, BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageW(rbWORKSTATION, BM_SETCHECK, BST_CHECKED, 0);
      dataLocation = std::move(*recorded);
    }
  }
  SetWindowTextW(GegevensLocatie, Widen(dataLocation).c_str());
  BackToStartPage back(Notebook1, kProxySettingsPage, kInstallMainPage);
  const StepResult result = InstallProgram(
      StepParts(), installFolder, {IsChecked(rbSERVER), WithTrailingBackslash(dataLocation)});
  if (result.outcome == StepOutcome::kStay) {
    if (!result.message.empty()) Dialogue().StepError(result.message);
    return StepOutcome::kStay;
  }
  back.Dismiss();
  if (result.outcome == StepOutcome::kAbort) {
    ShowAbortPage();
    // Empty when the user gave up meanwhile: the abort page says it all.
    if (!result.message.empty()) Dialogue().StepError(result.message);
  }
  return result.outcome;
}

StepOutcome TfrmMain::InstallDataStep() {
  Outcome().ClearRefusal();
  NextDisabled nextDisabled(*this);
  Notebook1.SetPageIndex(Notebook1.PageIndex() + 1);
  BusyCursor busy;
  ProcessMessages();

  ApplyProxySettings();
  const std::string dataFolder = WithTrailingBackslash(Narrow(WindowText(GegevensLocatie)));
  const std::string installFolder = InstallFolder();
  const bool newDataSet = IsChecked(rbSERVER);
  LogLine((newDataSet ? "Data installation: a new data set into "
                      : "Data installation: the existing data set in ") +
          dataFolder);
  {
    EscapingErrorCounts escaping(kExitDataFailed);
    BackToStartPage back(Notebook1, kDataPage, kInstallDataPage);
    const StepResult result = InstallData(StepParts(), installFolder, {newDataSet, dataFolder});
    if (result.outcome == StepOutcome::kStay) {
      if (!result.message.empty()) Dialogue().StepError(result.message);
      return StepOutcome::kStay;
    }
    back.Dismiss();
    if (result.outcome == StepOutcome::kAbort) {
      ShowAbortPage();
      if (!result.message.empty()) Dialogue().StepError(result.message);
    }
  }
  BringFinishToFront();
  // Also after a failed data installation: the program itself is installed.
  InstallShortcut(ShellLink, installFolder);
  return StepOutcome::kMoveOn;
}

}  // namespace app
