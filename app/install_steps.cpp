// The two installation steps behind Next. They run on the window's thread
// inside btNEXTClick; only their first pass over pending messages and the
// ZIP component's passes while it unpacks let the user act meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <exception>

#include "app/application.h"
#include "app/main_form.h"
#include "app/messages.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/win/drive_combo.h"
#include "platform/win/file_system.h"
#include "platform/win/integer_edit.h"
#include "platform/win/window_text.h"
#include "shortcut/desktop_shortcut.h"
#include "transfer/download.h"
#include "transfer/extract.h"

namespace {

// Next disabled while a step works, enabled again on every way out; the
// hourglass goes first (BusyCursor is declared after this).
class NextDisabled {
 public:
  explicit NextDisabled(HWND next) : next_(next) { EnableWindow(next_, FALSE); }
  ~NextDisabled() { EnableWindow(next_, TRUE); }
  NextDisabled(const NextDisabled&) = delete;
  NextDisabled& operator=(const NextDisabled&) = delete;

 private:
  HWND next_;
};

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

void ForceFoldersIfMissing(const std::string& folder) {
  if (!FolderExists(folder)) ForceFolders(folder);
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
  NextDisabled nextDisabled(btNEXT);
  Notebook1.SetPageIndex(Notebook1.PageIndex() + 1);
  BusyCursor busy;
  ProcessMessages();

  ApplyProxySettings();
  const std::string installFolder = InstallFolder();
  SetWindowTextW(GegevensLocatie, Widen(installFolder).c_str());
  // A folder that cannot be made shows itself in the first file written there.
  ForceFoldersIfMissing(installFolder);
  try {
    DeployExtractionEngine(ZipMaster, JvDataEmbedded1, installFolder);
    DownloadArchive(IdHTTP, "main.zip", installFolder + "main.zip");
    ExtractArchive(ZipMaster, installFolder + "main.zip");
    DownloadArchive(IdHTTP, "upgrade.zip", installFolder + "upgrade.zip");
    ExtractArchive(ZipMaster, installFolder + "upgrade.zip");
  } catch (const std::exception& error) {
    // Nothing is undone: what was installed stays for a later run to replace.
    ShowAbortPage();
    ShowErrorMessage(error.what());
  }
}

StepOutcome TfrmMain::InstallDataStep() {
  NextDisabled nextDisabled(btNEXT);
  Notebook1.SetPageIndex(Notebook1.PageIndex() + 1);
  BusyCursor busy;
  ProcessMessages();

  ApplyProxySettings();
  const std::string dataFolder = WithTrailingBackslash(Narrow(WindowText(GegevensLocatie)));
  const std::string installFolder = InstallFolder();
  if (IsChecked(rbSERVER) && !DataFolderFits(dataFolder)) return StepOutcome::Stay;
  if (IsChecked(rbSERVER)) {
    try {
      ForceFoldersIfMissing(dataFolder);
      ForceFoldersIfMissing(dataFolder + "DATA");
      ForceFoldersIfMissing(dataFolder + "DATA\\FOTO");
      DownloadArchive(IdHTTP, "data.zip", dataFolder + "DATA\\data.zip");
      ExtractArchive(ZipMaster, dataFolder + "DATA\\data.zip");
    } catch (const std::exception& error) {
      ShowAbortPage();
      ShowErrorMessage(error.what());
    }
  } else if (!FileExists(dataFolder + "GLOBAL\\WINKEL.DAT")) {
    ShowErrorMessage(TranslateText("De opgegeven locatie bevat geen geldige gegevens."));
    // Back to the choices, so the location can be corrected and Next tried
    // again; a Cancel answered meanwhile keeps the abort page.
    if (Notebook1.PageIndex() == kInstallDataPage) Notebook1.SetPageIndex(kDataPage);
    return StepOutcome::Stay;
  }
  BringToFront(btFINISH);
  // Also after a failed data installation: the program itself is installed.
  CreateDesktopShortcut(ShellLink, installFolder);
  return StepOutcome::MoveOn;
}
