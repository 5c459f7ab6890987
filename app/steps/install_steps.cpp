// The steps run on the window's thread inside btNEXTClick; only the page
// flow's first pass over pending messages and the components' passes while
// they fetch and unpack let the user act meanwhile.
#include "app/steps/install_steps.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/record/install_record.h"
#include "app/run/application.h"
#include "app/run/install_scope.h"
#include "app/run/messages.h"
#include "app/run/run_options.h"
#include "app/run/run_outcome.h"
#include "app/run/setup_log.h"
#include "app/run/user_dialogue.h"
#include "app/steps/apps_entry.h"
#include "app/steps/data_location.h"
#include "app/steps/files_in_use.h"
#include "app/steps/journalled_step.h"
#include "app/steps/leftover_journals.h"
#include "app/steps/step_log.h"
#include "platform/base/files.h"
#include "platform/base/files_in_use.h"
#include "platform/base/format.h"
#include "platform/base/release_contract.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/zip/engine_library.h"
#include "setup_settings.h"
#include "shortcut/desktop_shortcut.h"
#include "transfer/archive_road.h"
#include "transfer/archive_check.h"
#include "transfer/release_check.h"
#include "transfer/step_journal.h"

using platform::Format;
using platform::TranslateFormat;
using platform::TranslateText;
namespace release = platform::release;

namespace app {

namespace {

constexpr char kTooLong[] =
    "De locatie voor de gegevens is te lang. Kies een locatie van ten hoogste %d tekens.";
constexpr char kOlderRelease[] =
    "%s hoort bij release %s, die ouder is dan de geïnstalleerde release %s. "
    "Een oudere release wordt niet geïnstalleerd.";
constexpr char kNoRelease[] =
    "%s vermeldt geen release, terwijl release %s is geïnstalleerd. "
    "Dit bestand wordt niet geïnstalleerd.";
constexpr char kMixedReleases[] =
    "%s hoort bij release %s, maar %s bij release %s. "
    "Bestanden van verschillende releases worden niet samen geïnstalleerd.";

void ForceFoldersIfMissing(const std::string& folder) {
  if (!platform::IsFolder(folder)) platform::ForceFolders(folder);
}

// A new data set's folder below its location, with a backslash.
std::string DataSetFolder(const std::string& location) {
  return location + release::kDataSetFolder + "\\";
}

// The archives' roads of one step: the log and the window's progress bar
// follow them; a download tries again on a bad line, but not for a user
// who has given up.
transfer::ArchiveParts ArchivesOf(const StepComponents& parts, StepLog& log) {
  return {parts.http, parts.zip, parts.givenUp, {&log, &parts.progress}};
}

// What the program step looks at: the program folder, without the data set
// the data page names when it lies below it (the step replaces none of it),
// and without the engine: written first, a held engine fails by itself, with
// its own message, before anything is changed or fetched. An existing data
// set in the program folder itself cannot be told from the program's files.
platform::InUseSearch ProgramFolderSearch(const std::string& installFolder,
                                          const DataChoiceMade& data) {
  platform::InUseSearch search;
  if (data.newDataSet)
    search.skippedFolders = {data.folder + release::kDataSetFolder};
  else if (!platform::SameFileObject(data.folder, installFolder))
    search.skippedFolders = {data.folder};
  search.skippedFiles = {installFolder + platform::kEngineFileName};
  return search;
}

// The folder of the data set the data page names: a new one's DATA folder
// below the location, or the existing one's folder.
std::string DataSetOf(const DataChoiceMade& data) {
  return data.newDataSet ? DataSetFolder(data.folder) : data.folder;
}

// A keyed Setup.exe never installs an older release over a newer one, an
// archive without a release once one is installed, or upgrade.zip of
// another release than main.zip: nothing vouches for a release without
// the key. `main` is null for main.zip itself.
void RefuseOlderOrMixedRelease(const std::string& name, const transfer::ArchiveIdentity& archive,
                               const std::optional<zipformat::ReleaseVersion>& installed,
                               const transfer::ArchiveIdentity* main) {
  if (!transfer::BuiltInPublisherKey()) return;
  const std::optional<transfer::ReleaseRefusal> refusal =
      transfer::RefusedRelease(installed, archive, main ? &main->release : nullptr);
  if (!refusal) return;
  // In the Dutch message an archive without a release carries "geen".
  const auto dutch = [](const std::optional<zipformat::ReleaseVersion>& r) {
    return r ? r->Text() : TranslateText("geen");
  };
  const std::string release = dutch(archive.release);
  std::string message;
  switch (*refusal) {
    case transfer::ReleaseRefusal::kOlder:
      message = Format(TranslateFormat(kOlderRelease).c_str(), name.c_str(), release.c_str(),
                       installed->Text().c_str());
      break;
    case transfer::ReleaseRefusal::kNone:
      message =
          Format(TranslateFormat(kNoRelease).c_str(), name.c_str(), installed->Text().c_str());
      break;
    case transfer::ReleaseRefusal::kMixed:
      message = Format(TranslateFormat(kMixedReleases).c_str(), release::kMainArchive,
                       dutch(main->release).c_str(), name.c_str(), release.c_str());
      break;
  }
  LogLine(name + ": release " + zipformat::ReleaseText(archive.release) +
          " refused (installed: " + zipformat::ReleaseText(installed) + ")");
  throw platform::SetupError(message);
}

// One archive's road with each change written in the step's journal before
// it is made: the archive's own file before it is fetched, what it unpacks
// before it is unpacked. Between its check and its unpacking `mayInstall`
// may refuse it by raising. The full paths of the files it placed are added
// to `placed`.
transfer::ArchiveIdentity JournalledRoad(
    const transfer::ArchiveParts& archives, transfer::StepJournal& journal, const std::string& name,
    const std::string& folder,
    const std::function<void(const transfer::ArchiveIdentity&)>& mayInstall,
    std::vector<std::string>& placed) {
  transfer::ArchiveRoad road(archives, name, folder);
  journal.WillWrite(road.ArchivePath());
  // The journal's writes wait for the disk: the window answers between them.
  ProcessMessages();
  road.Fetch();
  road.Check();
  mayInstall(road.Identity());
  if (zipformat::ByteSource* archive = road.Held()) {
    for (std::string& file : journal.WillUnpack(*archive, folder))
      placed.push_back(std::move(file));
  }
  road.Unpack();
  return road.Identity();
}

// path relative to folder (which ends with a backslash), '/' between its
// parts, as the install record keeps it.
std::string RecordedPath(const std::string& folder, const std::string& path) {
  std::string relative = path.substr(folder.size());
  for (char& c : relative)
    if (c == '\\') c = '/';
  return relative;
}

// data.zip's release and SHA-256 added to the install record the program
// step wrote; the data set stands whatever becomes of this.
void RecordDataArchive(const std::string& installFolder, const transfer::ArchiveIdentity& data) {
  try {
    std::optional<InstallRecord> record = ReadInstallRecord(installFolder);
    if (!record) return;
    record->archives[release::kDataArchive] = {data.release, data.sha256};
    WriteInstallRecord(installFolder, *record, nullptr);
  } catch (const std::exception& error) {
    LogLine(std::string("The install record could not be updated: ") + error.what());
  }
}

// What the data page chose, once the data step has ended well, for the
// silent runs that follow (data_options.h, RecordedDataSet). Best effort:
// without it, a later run given no data options does as it did before.
void RecordDataChoice(const std::string& installFolder, const DataChoiceRecord& choice) {
  try {
    WriteDataChoice(installFolder, choice);
    LogLine("The data choice kept in " + DataChoicePath(installFolder) + ": " +
            (choice.newDataSet ? "new " : "existing ") + choice.dataSet);
  } catch (const std::exception& error) {
    LogLine(std::string("The data choice could not be kept: ") + error.what());
  }
}

// The project's own test builds let a scenario end the process as a power
// cut would at the last moment of the program step, everything in place
// and the commit not yet recorded (E2E_END_BEFORE_COMMIT=1).
void EndHereWhenTestSaysSo() {
  if constexpr (settings::kTestBuild) {
    wchar_t value[4] = {};
    if (GetEnvironmentVariableW(L"E2E_END_BEFORE_COMMIT", value, 4) == 1 && value[0] == L'1')
      ExitProcess(255);
  }
}

// One shortcut at a time: an install of the other kind (per-user or all
// users) takes the place of the first, and its shortcut goes. Best effort:
// a per-user run may lack the rights on the common desktop.
void RemoveOtherScopesShortcut() {
  std::string desktop;
  try {
    std::string whyNot;
    desktop = RunScope() == platform::InstallScope::kAllUsers
                  ? shortcut::UserDesktopFolder(ShellDesktop, whyNot)
                  : shortcut::CommonDesktopFolder();
  } catch (const std::exception& error) {
    LogLine(std::string("The user's desktop folder cannot be read: ") + error.what());
  }
  if (desktop.empty()) return;
  const std::string file = shortcut::ShortcutFileIn(desktop);
  if (!platform::PathExists(file)) return;
  platform::RemoveFile(file);
  LogLine(platform::PathExists(file) ? "Shortcut of the other kind of install cannot be removed: " + file
                                     : "Shortcut of the other kind of install removed: " + file);
}

}  // namespace

std::string ShellDesktop() {
  if constexpr (settings::kTestBuild) {
    wchar_t value[MAX_PATH] = {};
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(L"E2E_SHELL_DESKTOP", value, MAX_PATH);
    if (n < MAX_PATH && (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND))
      return platform::Narrow(std::wstring_view(value, n));
  }
  return shortcut::ShellDesktopFolder();
}

std::optional<std::string> DataLocationRefusal(const DataChoiceMade& data) {
  if (!data.newDataSet) {
    if (HoldsDataSet(data.folder)) return std::nullopt;
    return TranslateText("De opgegeven locatie bevat geen geldige gegevens.");
  }
  // A new data set's names must fit below its location; checked before
  // anything is fetched.
  if (!DataLocationFits(data.folder))
    return Format(TranslateFormat(kTooLong).c_str(),
                  static_cast<int>(DataLocationRoomAsTyped(data.folder)));
  return std::nullopt;
}

StepResult InstallProgram(const StepComponents& parts, const std::string& installFolder,
                          const DataChoiceMade& data) {
  // A silent run cannot choose another data location once the program is
  // installed: a location the data step would refuse ends it before
  // anything is fetched or changed.
  if (!Dialogue().ChoosesAgain()) {
    if (std::optional<std::string> refusal = DataLocationRefusal(data)) {
      LogLine("The data location " + data.folder + " is refused; nothing is installed");
      Outcome().Failed(kExitDataFailed);
      return {StepOutcome::kAbort, std::move(*refusal)};
    }
  }
  // Nothing is replaced while a running program holds a part of it: the
  // upgrade would stop half-way, the program folder half old, half new.
  if (std::optional<StepResult> ended = WhenFilesFree(
          parts.givenUp, installFolder, ProgramFolderSearch(installFolder, data), StepOutcome::kAbort)) {
    if (ended->outcome == StepOutcome::kAbort && !ended->message.empty())
      Outcome().Failed(kExitTryLater);
    return *ended;
  }
  // A folder that cannot be made shows itself in the first file written there.
  const bool folderMade = !platform::IsFolder(installFolder);
  MakeAllUsersInstallFolder(installFolder);
  ForceFoldersIfMissing(installFolder);
  bool unreadable = false;
  const std::optional<InstallRecord> before = ReadInstallRecord(installFolder, &unreadable);
  if (unreadable)
    LogLine("The install record " + RecordPath(installFolder) +
            " cannot be read: no release counted as installed");
  const std::optional<zipformat::ReleaseVersion> installed =
      before ? before->release : std::nullopt;
  LogLine("Release installed: " + (installed ? installed->Text() : std::string("none known")));
  StepLog log;
  const transfer::ArchiveParts archives = ArchivesOf(parts, log);
  // Every change from here on is journalled: the step ends with all of
  // it, or with the folder as it was.
  std::optional<transfer::StepJournal> journal;
  InstallRecord record = before.value_or(InstallRecord{});
  try {
    // An all-users folder is the administrators' before anything is
    // written in it, the journal included.
    SetInstallFolderRights(installFolder, DataSetOf(data));
    // An engine library another program holds is not kept aside (no copy
    // of it could be made or removed again): written first, it is waited
    // for, and fails by itself with its own message before anything else
    // is changed.
    const std::string engineFile = installFolder + platform::kEngineFileName;
    const bool engineHeld = platform::IsFileInUse(engineFile);
    if (engineHeld) transfer::DeployEngine(archives, parts.engine, installFolder);
    journal.emplace(installFolder, folderMade, StepJournalOptions());
    ProcessMessages();
    std::vector<std::string> placed;
    if (!engineHeld) {
      journal->WillDeployEngine(engineFile);
      transfer::DeployEngine(archives, parts.engine, installFolder);
    }
    placed.push_back(engineFile);
    const transfer::ArchiveIdentity main = JournalledRoad(
        archives, *journal, release::kMainArchive, installFolder,
        [&](const transfer::ArchiveIdentity& archive) {
          RefuseOlderOrMixedRelease(release::kMainArchive, archive, installed, nullptr);
        },
        placed);
    const transfer::ArchiveIdentity upgrade = JournalledRoad(
        archives, *journal, release::kUpgradeArchive, installFolder,
        [&](const transfer::ArchiveIdentity& archive) {
          RefuseOlderOrMixedRelease(release::kUpgradeArchive, archive, installed, &main);
        },
        placed);
    record.release = main.release;
    record.archives[release::kMainArchive] = {main.release, main.sha256};
    record.archives[release::kUpgradeArchive] = {upgrade.release, upgrade.sha256};
    for (const std::string& file : placed) record.files.insert(RecordedPath(installFolder, file));
    if (data.newDataSet) record.dataFolders.insert(DataSetFolder(data.folder));
    WriteInstallRecord(installFolder, record, &*journal);
    PlaceUninstaller(installFolder, *journal);
    EndHereWhenTestSaysSo();
    LogJournalReport("The program step's journal", journal->Commit());
  } catch (const std::exception& error) {
    Outcome().Failed(kExitProgramFailed);
    if (!journal) return {StepOutcome::kAbort, error.what()};
    // The engine library is put back or removed with the rest.
    parts.zip.HoldEngineFile(nullptr);
    return {StepOutcome::kAbort,
            UndoFailedStep(*journal, "The program step's journal", error.what())};
  }
  // Only now: a run that fails or is cut short before the commit leaves
  // the entry naming the release that is back on the disk.
  if (!WriteAppsEntry(installFolder, record)) Outcome().LeftOut(kExitProgramFailed);
  return {};
}

StepResult InstallData(const StepComponents& parts, const std::string& installFolder,
                       const DataChoiceMade& data) {
  const std::string& dataFolder = data.folder;
  if (std::optional<std::string> refusal = DataLocationRefusal(data)) {
    Outcome().Refused(kExitDataFailed);
    return {StepOutcome::kStay, std::move(*refusal)};
  }
  if (!data.newDataSet) {
    RecordDataChoice(installFolder, {false, dataFolder});
    return {};
  }
  // Running Setup again must not replace the shop's data unasked; No is
  // the default, since Yes destroys it.
  const std::string dataSet = DataSetFolder(dataFolder);
  if (HoldsDataSet(dataSet)) {
    if (!Dialogue().MayReplaceData(
            TranslateText("Op de opgegeven locatie zijn al gegevens aanwezig. "
                          "Wilt u deze vervangen door een leeg gegevensbestand?"),
            dataSet))
      return {StepOutcome::kStay, std::string()};
    // The data set is replaced: the order program must have let go of it.
    if (std::optional<StepResult> ended =
            WhenFilesFree(parts.givenUp, dataSet, platform::InUseSearch{}, StepOutcome::kStay)) {
      // Only a silent run ends here with a message, and it ends the run.
      if (ended->outcome == StepOutcome::kStay && !ended->message.empty())
        Outcome().Failed(kExitTryLater);
      return *ended;
    }
  }
  StepLog log;
  const transfer::ArchiveParts archives = ArchivesOf(parts, log);
  // The data set is replaced whole or not at all: a failure puts the
  // shop's data back as it was.
  std::optional<transfer::StepJournal> journal;
  transfer::ArchiveIdentity identity;
  try {
    ForceFoldersIfMissing(dataFolder);
    const bool folderMade = !platform::IsFolder(dataSet);
    ForceFoldersIfMissing(dataFolder + release::kDataSetFolder);
    // An all-users data set, which users may change, keeps its journal where
    // only administrators write.
    platform::JournalOptions options = StepJournalOptions();
    options.home = DataJournalHome(installFolder, dataSet);
    if (!options.home.empty()) LogLine("The data step's journal is kept in " + options.home);
    journal.emplace(dataSet, folderMade, std::move(options));
    ProcessMessages();
    journal->WillMakeFolders(dataSet + release::kPhotoFolder);
    ForceFoldersIfMissing(dataSet + release::kPhotoFolder);
    std::vector<std::string> placed;
    identity = JournalledRoad(
        archives, *journal, release::kDataArchive, dataSet, [](const transfer::ArchiveIdentity&) {},
        placed);
    LogJournalReport("The data step's journal", journal->Commit());
  } catch (const std::exception& error) {
    Outcome().Failed(kExitDataFailed);
    if (!journal) return {StepOutcome::kAbort, error.what()};
    return {StepOutcome::kAbort, UndoFailedStep(*journal, "The data step's journal", error.what())};
  }
  RecordDataArchive(installFolder, identity);
  RecordDataChoice(installFolder, {true, dataSet});
  return {};
}

void InstallShortcut(shortcut::TShellLink& link, const std::string& installFolder) {
  RemoveOtherScopesShortcut();
  if (RunOptions().noIcons) {
    LogLine("Shortcut: none written (/NOICONS)");
    return;
  }
  try {
    // No box, as when the shortcut is written; the exit code and the log
    // tell a script that no shortcut was made.
    if (!LoggedCreateDesktopShortcut(link, [&] {
          return RunScope() == platform::InstallScope::kAllUsers
                     ? shortcut::CreateCommonDesktopShortcut(link, installFolder)
                     : shortcut::CreateDesktopShortcut(link, installFolder, ShellDesktop);
        }))
      Outcome().LeftOut(kExitShortcutFailed);
  } catch (const std::exception&) {
    Outcome().Failed(kExitShortcutFailed);
    throw;
  }
}

}  // namespace app
