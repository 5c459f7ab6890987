// The page flow: what the bar's buttons do on each page. The state lives in
// the controls: the page shown, which of Next and Finish lies in front,
// whether Cancel is visible and whether Next is enabled.
#include "app/main_form.h"
#include "app/messages.h"
#include "platform/win/window_text.h"

void TfrmMain::btNEXTClick() {
  switch (Notebook1.PageIndex()) {
    case kProxySettingsPage:
      InstallProgramStep();
      break;
    case kDataPage:
      if (InstallDataStep() == StepOutcome::Stay) return;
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
  // Nothing is undone: the wizard only ends on the abort page.
  ShowAbortPage();
}

void TfrmMain::btFINISHClick() { Close(); }

// The chosen data option is read only when the data step runs.
void TfrmMain::rbSERVERClick() {}

void TfrmMain::ShowAbortPage() {
  Notebook1.SetPageIndex(Notebook1.PageCount() - 1);
  BringToFront(btFINISH);
  ShowWindow(btCANCEL, SW_HIDE);
}
