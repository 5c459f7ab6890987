// The steps run on the window's thread inside btNEXTClick; only the page
// flow's first pass over pending messages and the components' passes while
// they fetch and unpack let the user act meanwhile.
#include "app/install_steps.h"

#include <exception>
#include <utility>

#include "app/data_location.h"
#include "app/messages.h"
#include "app/run_options.h"
#include "app/run_outcome.h"
#include "app/setup_log.h"
#include "app/step_log.h"
#include "platform/base/format.h"
#include "platform/i18n/translate.h"
#include "platform/base/files.h"
#include "transfer/download.h"

using platform::DefaultAnswer;
using platform::Format;
using platform::TranslateFormat;
using platform::TranslateText;

namespace app {

namespace {

constexpr char kTooLong[] =
    "De locatie voor de gegevens is te lang. Kies een locatie van ten hoogste %d tekens.";

void ForceFoldersIfMissing(const std::string& folder) {
  if (!platform::IsFolder(folder)) platform::ForceFolders(folder);
}

// A download tries again on a bad line, but not for a user who has given
// up.
transfer::DownloadTries UntilGivenUp(const StepComponents& parts) {
  transfer::DownloadTries tries;
  tries.abandoned = parts.givenUp;
  return tries;
}

// The question whether an existing data set may be replaced by an empty
// one: asked of the user, or in the silent modes answered by /REPLACEDATA.
// A No in the silent modes goes on with the data set that is there.
bool MayReplaceData(const std::string& question, const std::string& existingDataSet) {
  if (!StepsAskNothing()) return AskConfirmation(question, DefaultAnswer::kNo);
  LogLine("Question: " + question);
  if (RunOptions().replaceData) {
    LogLine("Answer: Yes (/REPLACEDATA)");
    return true;
  }
  LogLine("Answer: No (no /REPLACEDATA): the data set in " + existingDataSet +
          " is kept and used as an existing data set");
  KeepDataSet(existingDataSet);
  return false;
}

}  // namespace

StepResult InstallProgram(const StepComponents& parts, const std::string& installFolder) {
  // A folder that cannot be made shows itself in the first file written there.
  ForceFoldersIfMissing(installFolder);
  try {
    LoggedDeployExtractionEngine(parts.zip, parts.engine, installFolder);
    // Each archive is held from its check until its extraction has returned.
    LoggedDownloadArchive(parts.http, "main.zip", installFolder + "main.zip", UntilGivenUp(parts));
    LoggedExtractArchive(parts.zip, installFolder + "main.zip",
                         LoggedCheckArchiveSignature("main.zip", installFolder + "main.zip"));
    LoggedDownloadArchive(parts.http, "upgrade.zip", installFolder + "upgrade.zip",
                          UntilGivenUp(parts));
    LoggedExtractArchive(parts.zip, installFolder + "upgrade.zip",
                         LoggedCheckArchiveSignature("upgrade.zip", installFolder + "upgrade.zip"));
  } catch (const std::exception& error) {
    // Nothing is undone: what was installed stays for a later run to replace.
    Outcome().Failed(kExitProgramFailed);
    return {StepOutcome::kAbort, error.what()};
  }
  return {};
}

StepResult InstallData(const StepComponents& parts, bool newDataSet,
                       const std::string& dataFolder) {
  if (!newDataSet) {
    if (platform::IsFile(dataFolder + "GLOBAL\\WINKEL.DAT")) return {};
    Outcome().Refused(kExitDataFailed);
    return {StepOutcome::kStay, TranslateText("De opgegeven locatie bevat geen geldige gegevens.")};
  }
  // A new data set's location is checked before anything is fetched: the
  // data set's names must fit below it.
  if (!DataLocationFits(dataFolder)) {
    std::string tooLong = Format(TranslateFormat(kTooLong).c_str(),
                                 static_cast<int>(DataLocationRoomAsTyped(dataFolder)));
    Outcome().Refused(kExitDataFailed);
    return {StepOutcome::kStay, std::move(tooLong)};
  }
  // Running Setup again must not replace the shop's data unasked; No is
  // the default, since Yes destroys it.
  if (platform::IsFile(dataFolder + "DATA\\GLOBAL\\WINKEL.DAT") &&
      !MayReplaceData(TranslateText("Op de opgegeven locatie zijn al gegevens aanwezig. "
                                    "Wilt u deze vervangen door een leeg gegevensbestand?"),
                      dataFolder + "DATA\\")) {
    return {StepOutcome::kStay, std::string()};
  }
  try {
    ForceFoldersIfMissing(dataFolder);
    ForceFoldersIfMissing(dataFolder + "DATA");
    ForceFoldersIfMissing(dataFolder + "DATA\\FOTO");
    LoggedDownloadArchive(parts.http, "data.zip", dataFolder + "DATA\\data.zip",
                          UntilGivenUp(parts));
    LoggedExtractArchive(parts.zip, dataFolder + "DATA\\data.zip",
                         LoggedCheckArchiveSignature("data.zip", dataFolder + "DATA\\data.zip"));
  } catch (const std::exception& error) {
    Outcome().Failed(kExitDataFailed);
    return {StepOutcome::kAbort, error.what()};
  }
  return {};
}

void InstallShortcut(shortcut::TShellLink& link, const std::string& installFolder) {
  try {
    LoggedCreateDesktopShortcut(link, installFolder);
  } catch (const std::exception&) {
    Outcome().Failed(kExitShortcutFailed);
    throw;
  }
}

}  // namespace app
