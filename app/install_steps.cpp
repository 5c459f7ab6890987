// The two installation steps behind Next. They run on the window's thread
// inside btNEXTClick; only their first pass over pending messages and the
// ZIP component's passes while it unpacks let the user act meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <exception>

#include "app/application.h"
#include "app/main_form.h"
#include "app/messages.h"
#include "app/run_outcome.h"
#include "app/setup_log.h"
#include "app/step_log.h"
#include "app/unattended.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/win/drive_combo.h"
#include "platform/base/files.h"
#include "platform/win/integer_edit.h"
#include "platform/win/window_text.h"
#include "transfer/download.h"

namespace {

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

// Back on the data page when the step ends there (a refused location, a
// kept data set), on every way out, a lookup that raises included: the
// choices are as the user left them and Next can be tried again. A Cancel
// answered meanwhile keeps the abort page.
class BackToDataPage {
 public:
  explicit BackToDataPage(PageContainer& pages) : pages_(pages) {}
  ~BackToDataPage() {
    if (active_ && pages_.PageIndex() == kInstallDataPage) pages_.SetPageIndex(kDataPage);
  }
  BackToDataPage(const BackToDataPage&) = delete;
  BackToDataPage& operator=(const BackToDataPage&) = delete;
  // The step goes on after all.
  void Dismiss() { active_ = false; }

 private:
  PageContainer& pages_;
  bool active_ = true;
};

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

void ForceFoldersIfMissing(const std::string& folder) {
  if (!platform::IsFolder(folder)) platform::ForceFolders(folder);
}

// A download tries again on a bad line, but not for a user who has given
// up: Cancel answered Yes (the abort page) or the window closed.
DownloadTries UntilGivenUp(const PageContainer& pages) {
  DownloadTries tries;
  tries.abandoned = [&pages] {
    return pages.PageIndex() == pages.PageCount() - 1 || ApplicationTerminating();
  };
  return tries;
}

}  // namespace

void TfrmMain::ApplyProxySettings() {
  ::ApplyProxySettings(IdHTTP, IsChecked(PROXY_USE), Narrow(WindowText(PROXY_SERVER)),
                       IntegerEditValue(PROXY_POORT));
}

std::string TfrmMain::InstallFolder() const {
  return Narrow(std::wstring(1, DriveComboDrive(InstallDrive))) + ":\\MOLVENAR\\";
}

void TfrmMain::InstallProgramStep() {
  NextDisabled nextDisabled(*this);
  Notebook1.SetPageIndex(Notebook1.PageIndex() + 1);
  BusyCursor busy;
  ProcessMessages();

  ApplyProxySettings();
  const std::string installFolder = InstallFolder();
  LogLine("Program installation into " + installFolder + ", " +
          (IsChecked(PROXY_USE) ? "proxy " + Narrow(WindowText(PROXY_SERVER)) + ":" +
                                      std::to_string(IntegerEditValue(PROXY_POORT))
                                : std::string("no proxy")));
  SetWindowTextW(GegevensLocatie, Widen(StartingDataLocation(installFolder)).c_str());
  // A folder that cannot be made shows itself in the first file written there.
  ForceFoldersIfMissing(installFolder);
  try {
    LoggedDeployExtractionEngine(ZipMaster, JvDataEmbedded1, installFolder);
    // Each archive is held from its check until its extraction has returned.
    LoggedDownloadArchive(IdHTTP, "main.zip", installFolder + "main.zip",
                          UntilGivenUp(Notebook1));
    LoggedExtractArchive(ZipMaster, installFolder + "main.zip",
                         LoggedCheckArchiveSignature("main.zip", installFolder + "main.zip"));
    LoggedDownloadArchive(IdHTTP, "upgrade.zip", installFolder + "upgrade.zip",
                          UntilGivenUp(Notebook1));
    LoggedExtractArchive(ZipMaster, installFolder + "upgrade.zip",
                         LoggedCheckArchiveSignature("upgrade.zip", installFolder + "upgrade.zip"));
  } catch (const std::exception& error) {
    // Nothing is undone: what was installed stays for a later run to replace.
    Outcome().Failed(kExitProgramFailed);
    ShowAbortPage();
    ShowErrorMessage(error.what());
  }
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
  LogLine((IsChecked(rbSERVER) ? "Data installation: a new data set into "
                               : "Data installation: the existing data set in ") +
          dataFolder);
  if (IsChecked(rbSERVER)) {
    {
      BackToDataPage back(Notebook1);
      if (!DataFolderFits(dataFolder)) {
        Outcome().Refused(kExitDataFailed);
        return StepOutcome::Stay;
      }
      back.Dismiss();
    }
    // Running Setup again must not replace the shop's data unasked; No is
    // the default, since Yes destroys it.
    if (platform::IsFile(dataFolder + "DATA\\GLOBAL\\WINKEL.DAT")) {
      BackToDataPage back(Notebook1);
      if (!MayReplaceData(TranslateText("Op de opgegeven locatie zijn al gegevens aanwezig. "
                                        "Wilt u deze vervangen door een leeg gegevensbestand?"),
                          dataFolder + "DATA\\")) {
        return StepOutcome::Stay;
      }
      back.Dismiss();
    }
    try {
      ForceFoldersIfMissing(dataFolder);
      ForceFoldersIfMissing(dataFolder + "DATA");
      ForceFoldersIfMissing(dataFolder + "DATA\\FOTO");
      LoggedDownloadArchive(IdHTTP, "data.zip", dataFolder + "DATA\\data.zip",
                            UntilGivenUp(Notebook1));
      LoggedExtractArchive(ZipMaster, dataFolder + "DATA\\data.zip",
                           LoggedCheckArchiveSignature("data.zip", dataFolder + "DATA\\data.zip"));
    } catch (const std::exception& error) {
      Outcome().Failed(kExitDataFailed);
      ShowAbortPage();
      ShowErrorMessage(error.what());
    }
  } else if (!platform::IsFile(dataFolder + "GLOBAL\\WINKEL.DAT")) {
    const BackToDataPage back(Notebook1);
    Outcome().Refused(kExitDataFailed);
    ShowErrorMessage(TranslateText("De opgegeven locatie bevat geen geldige gegevens."));
    return StepOutcome::Stay;
  }
  BringFinishToFront();
  // Also after a failed data installation: the program itself is installed.
  try {
    LoggedCreateDesktopShortcut(ShellLink, installFolder);
  } catch (const std::exception&) {
    // Not the step's to report: the default error display does (and logs it).
    Outcome().Failed(kExitShortcutFailed);
    throw;
  }
  return StepOutcome::MoveOn;
}
