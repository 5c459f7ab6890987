#include "app/unattended.h"

#include <optional>

#include "app/application.h"
#include "app/main_form.h"
#include "app/messages.h"
#include "app/setup_log.h"
#include "platform/base/utf.h"
#include "platform/win/drive_combo.h"
#include "platform/win/message_box.h"

namespace {

SetupOptions g_options;
// The location of a data set that a silent run keeps for want of
// /REPLACEDATA, until the walker has gone on with it.
std::optional<std::string> g_keptDataSet;

// A silent run's pace: quick, yet each page is seen.
constexpr UINT kWalkIntervalMs = 100;
constexpr UINT_PTR kWalkTimer = 0x5E7;

void SetChecked(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

PageWalker* g_walker = nullptr;

}  // namespace

void UseCommandLine(const SetupOptions& options) { g_options = options; }
RunMode CurrentRunMode() { return g_options.mode; }
bool StepsAskNothing() { return g_options.mode != RunMode::Interactive; }

void ReportCommandLineRefusal(const CommandLineRefusal& refusal) {
  const std::string text = RefusalText(refusal);
  LogLine("Command line refused: " + text);
  if (g_options.mode == RunMode::VerySilent) return;
  ShowMessageBox(MainWindow(), text, ApplicationTitle(), MB_SYSTEMMODAL | MB_ICONERROR | MB_OK);
}

bool FillInPages(TfrmMain& form) {
  const SetupOptions& o = g_options;
  if (o.drive) {
    SetDriveComboDrive(form.InstallDrive, static_cast<wchar_t>(*o.drive));
    if (DriveComboDrive(form.InstallDrive) != static_cast<wchar_t>(*o.drive)) {
      ReportCommandLineRefusal({RefusalReason::ValueDoesNotFit, "/DRIVE", std::string(1, *o.drive)});
      return false;
    }
  }
  if (o.proxyServer) {
    SetChecked(form.PROXY_USE, true);
    SetWindowTextW(form.PROXY_SERVER, Widen(*o.proxyServer).c_str());
    SetWindowTextW(form.PROXY_POORT, std::to_wstring(o.proxyPort).c_str());
  }
  if (o.data) {
    SetChecked(form.rbSERVER, *o.data == DataChoice::New);
    SetChecked(form.rbWORKSTATION, *o.data == DataChoice::Existing);
  }
  return true;
}

std::string StartingDataLocation(const std::string& installFolder) {
  return g_options.dataFolder.value_or(installFolder);
}

bool MayReplaceData(const std::string& question, const std::string& existingDataSet) {
  if (!StepsAskNothing()) return AskConfirmation(question, DefaultAnswer::kNo);
  LogLine("Question: " + question);
  if (g_options.replaceData) {
    LogLine("Answer: Yes (/REPLACEDATA)");
    return true;
  }
  LogLine("Answer: No (no /REPLACEDATA): the data set in " + existingDataSet +
          " is kept and used as an existing data set");
  g_keptDataSet = existingDataSet;
  return false;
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
  } else if (form_.Notebook1.PageIndex() != kDataPage) {
    Click(form_.btNEXT);
  } else if (dataPageTries_ == 0 || g_keptDataSet) {
    if (g_keptDataSet) {
      SetChecked(form_.rbSERVER, false);
      SetChecked(form_.rbWORKSTATION, true);
      Click(form_.rbWORKSTATION);
      SetWindowTextW(form_.GegevensLocatie, Widen(*g_keptDataSet).c_str());
      g_keptDataSet.reset();
    }
    ++dataPageTries_;
    Click(form_.btNEXT);
  } else {
    // The step refused the data location and said why in the log; a silent
    // run has no one to choose another.
    LogLine("The data step stays on the data page; the run ends here");
    done_ = true;
    form_.Close();
  }
  acting_ = false;
}
