// The page flow: what the bar's buttons do on each page. The state lives in
// the controls: the page shown, which of Next and Finish lies in front,
// whether Cancel is visible and whether Next is enabled.
#include <optional>

#include "app/main_form.h"
#include "app/messages.h"
#include "app/run_outcome.h"
#include "platform/win/window_text.h"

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

}  // namespace

void TfrmMain::btNEXTClick() {
  const int page = Notebook1.PageIndex();
  std::optional<FocusFrontButtonAtEnd> focus;
  if (page == kProxySettingsPage || page == kDataPage) focus.emplace(*this);
  switch (page) {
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
  Outcome().Cancelled();
  // Nothing is undone: the wizard only ends on the abort page.
  ShowAbortPage();
}

void TfrmMain::btFINISHClick() { Close(); }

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
