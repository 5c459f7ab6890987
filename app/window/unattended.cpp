#include "app/window/unattended.h"

#include <optional>
#include <string>

#include "app/run/run_options.h"
#include "app/run/run_outcome.h"
#include "app/run/setup_log.h"
#include "app/window/main_form.h"
#include "platform/base/utf.h"
#include "platform/win/drive_combo.h"

using platform::DriveComboDrive;
using platform::SetDriveComboDrive;
using platform::Widen;

namespace app {

namespace {

// A silent run's pace: quick, yet each page is seen.
constexpr UINT kWalkIntervalMs = 100;
constexpr UINT_PTR kWalkTimer = 0x5E7;

void SetChecked(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

PageWalker* g_walker = nullptr;

}  // namespace

bool FillInPages(TfrmMain& form) {
  const SetupOptions& o = RunOptions();
  if (o.drive) {
    SetDriveComboDrive(form.InstallDrive, static_cast<wchar_t>(*o.drive));
    if (DriveComboDrive(form.InstallDrive) != static_cast<wchar_t>(*o.drive)) {
      Dialogue().CommandLineRefused(
          {RefusalReason::kValueDoesNotFit, "/DRIVE", std::string(1, *o.drive)});
      return false;
    }
  }
  if (o.proxyServer) {
    SetChecked(form.PROXY_USE, true);
    SetWindowTextW(form.PROXY_SERVER, Widen(*o.proxyServer).c_str());
    SetWindowTextW(form.PROXY_POORT, std::to_wstring(o.proxyPort).c_str());
  }
  if (o.data) {
    SetChecked(form.rbSERVER, *o.data == DataChoice::kNew);
    SetChecked(form.rbWORKSTATION, *o.data == DataChoice::kExisting);
  }
  // The close box is held back where the window hears it (MayClose).
  if (o.noCancel) EnableWindow(form.btCANCEL, FALSE);
  return true;
}

PageWalker::PageWalker(TfrmMain& form) : form_(form) {
  g_walker = this;
  SetTimer(form_.Handle(), kWalkTimer, kWalkIntervalMs, OnTimer);
}

PageWalker::~PageWalker() {
  if (IsWindow(form_.Handle())) KillTimer(form_.Handle(), kWalkTimer);
  g_walker = nullptr;
}

void CALLBACK PageWalker::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_walker) g_walker->Step();
}

// A data set the data step found and may not replace is used as an
// existing one: the data page's choice and location set as a user would.
bool PageWalker::WithKeptDataSet() {
  const std::optional<std::string> kept = TakeKeptDataSet();
  if (!kept) return false;
  SetChecked(form_.rbSERVER, false);
  SetChecked(form_.rbWORKSTATION, true);
  Click(form_.rbWORKSTATION);
  SetWindowTextW(form_.GegevensLocatie, Widen(*kept).c_str());
  return true;
}

void PageWalker::EndBroughtBack(int page) {
  LogLine("The run is back on page " + std::to_string(page) + ", which it had left; it ends here");
  // The step's own failure or refusal counts when it gave one; this is for
  // a road that left none.
  Outcome().Failed(page < kDataPage ? kExitProgramFailed : kExitDataFailed);
  done_ = true;
  form_.Close();
}

// Clicks as the user's do: a WM_COMMAND from the button, which the window
// hands to the button's click handler.
void PageWalker::Click(HWND button) {
  SendMessageW(form_.Handle(), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void PageWalker::Step() {
  // Never inside a handler that is still running (its message passes bring
  // us here), nor while a box the user has to answer is open.
  if (acting_ || done_ || !IsWindowEnabled(form_.Handle())) return;
  const HWND front = form_.FrontButton();
  // Its own visibility: in a very silent run no window is on the screen.
  if (!(GetWindowLongW(front, GWL_STYLE) & WS_VISIBLE) || !IsWindowEnabled(front)) return;
  acting_ = true;
  if (front == form_.btFINISH) {
    done_ = true;
    Click(form_.btFINISH);
  } else if (const int page = form_.Notebook1.PageIndex(); page == kDataPage && WithKeptDataSet()) {
    Click(form_.btNEXT);
  } else if (pagesLeft_.count(page) != 0) {
    // A step brought the run back to its page and said why in the log; a
    // silent run has no one to choose again, and the same Next would end
    // the same way.
    EndBroughtBack(page);
  } else {
    pagesLeft_.insert(page);
    Click(form_.btNEXT);
  }
  acting_ = false;
}

}  // namespace app
