#include "app/removal/uninstall.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cctype>
#include <cwchar>
#include <algorithm>
#include <exception>
#include <set>
#include <vector>

#include "app/record/install_record.h"
#include "app/record/removal_plan.h"
#include "app/run/install_scope.h"
#include "app/run/messages.h"
#include "app/run/run_lock.h"
#include "app/run/run_options.h"
#include "app/run/run_outcome.h"
#include "app/run/setup_log.h"
#include "app/run/user_dialogue.h"
#include "app/steps/apps_entry.h"
#include "app/steps/files_in_use.h"
#include "app/steps/install_steps.h"
#include "app/steps/journalled_step.h"
#include "app/steps/step_log.h"
#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/base/files_in_use.h"
#include "platform/base/format.h"
#include "platform/base/release_contract.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/win/folder_rights.h"
#include "platform/win/uninstall_entry.h"
#include "setup_settings.h"
#include "shortcut/desktop_shortcut.h"
#include "transfer/step_journal.h"

using platform::Format;
using platform::InstallScope;
using platform::Narrow;
using platform::SetupError;
using platform::TranslateFormat;
using platform::TranslateText;
using platform::Widen;

namespace app {

namespace {

constexpr char kNothingInstalled[] =
    "Er is geen Molvenar geïnstalleerd in %s. Er is niets te verwijderen.";
constexpr char kRemovalFailed[] = "Molvenar kan niet worden verwijderd: %s";
constexpr char kCannotRemoveFile[] = "Het bestand %s kan niet worden verwijderd.";
constexpr char kNeedsRights[] =
    "Molvenar is voor alle gebruikers geïnstalleerd: verwijderen vraagt beheerdersrechten. "
    "Start Setup als administrator, of vanuit het beheerprogramma.";
constexpr char kRightsNotGiven[] = "Setup kan niet met beheerdersrechten worden gestart: %s";
constexpr char kCannotRemoveEntry[] =
    "De vermelding %s in Apps en onderdelen kan niet worden verwijderd: %s";

// How long the removal's last step waits for the uninstaller to end.
constexpr DWORD kUninstallerEndMs = 5 * 60 * 1000;
// and for the one-run lock, should another run have started meanwhile.
constexpr unsigned long kLockWaitMs = 3000;

// How long the uninstaller waits for its last step to have it in hand.
constexpr DWORD kHeldByLastStepMs = 10 * 1000;

// The event by which the removal's last step tells the uninstaller
// `processId` that it holds it: from then on the uninstaller may end, and
// its process id cannot be taken by another program before the last step
// has seen it end.
std::wstring HeldEventName(unsigned long processId) {
  return Widen(Format("Local\\Molvenar-uninstall-%lu", processId));
}

std::string OwnProgram() {
  return platform::FileContaining(reinterpret_cast<const void*>(&OwnProgram));
}

bool SamePath(const std::string& a, const std::string& b) {
  return IsAtOrBelow(a, b) && IsAtOrBelow(b, a);
}

// The part of path before its last backslash, with that backslash.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The install folder of an uninstaller at X:\MOLVENAR\SETUP-RECORD\Setup.exe,
// the one place an install puts it, on a local fixed drive. Any other
// ...\SETUP-RECORD\Setup.exe names no install folder: the removal's last
// step removes nothing of it, and a removal started from it finds its
// install through the entries.
std::optional<std::string> InstallFolderOfUninstaller(const std::string& program) {
  if (program.size() < 3 || program[1] != ':' || program[2] != '\\') return std::nullopt;
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(program[0])));
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', 0};
  if (GetDriveTypeW(root) != DRIVE_FIXED) return std::nullopt;
  const std::string install = InstallFolderOn(drive);
  if (!SamePath(UninstallerPath(install), program)) return std::nullopt;
  return install;
}

// The install folder an entry's InstallLocation names: only X:\MOLVENAR,
// where every install lies, is taken.
std::optional<std::string> InstallFolderOfEntry(InstallScope scope) {
  const std::optional<std::string> location =
      platform::UninstallEntryText(scope, kAppsEntryKey, "InstallLocation");
  if (!location || location->size() < 2 || (*location)[1] != ':') return std::nullopt;
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>((*location)[0])));
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  const std::string folder = InstallFolderOn(drive);
  if (!SamePath(*location, folder)) {
    LogLine("Apps & features: " + platform::UninstallEntryName(scope, kAppsEntryKey) +
            " names " + *location + ", which is no install folder of this setup");
    return std::nullopt;
  }
  return folder;
}

// Where the program to remove is: the folder of this uninstaller, else the
// entry's (the user's, then all users'), else C:\MOLVENAR\.
std::string FindInstallFolder(const std::string& own) {
  if (const std::optional<std::string> folder = InstallFolderOfUninstaller(own)) {
    LogLine("The install folder is the uninstaller's: " + *folder);
    return *folder;
  }
  for (InstallScope scope : {InstallScope::kCurrentUser, InstallScope::kAllUsers})
    if (const std::optional<std::string> folder = InstallFolderOfEntry(scope)) {
      LogLine("The install folder is the one " +
              platform::UninstallEntryName(scope, kAppsEntryKey) + " names: " + *folder);
      return *folder;
    }
  const std::string folder = InstallFolderOn('C');
  LogLine("No entry names an install folder: " + folder);
  return folder;
}

// The entries in Apps & features that name this install folder.
std::vector<InstallScope> EntriesOf(const std::string& installFolder) {
  std::vector<InstallScope> entries;
  for (InstallScope scope : {InstallScope::kCurrentUser, InstallScope::kAllUsers}) {
    const std::optional<std::string> location =
        platform::UninstallEntryText(scope, kAppsEntryKey, "InstallLocation");
    if (location && SamePath(*location, installFolder)) entries.push_back(scope);
  }
  return entries;
}

// The shortcuts on the user's and the common desktop that start this
// install's program; a shortcut to another program stays.
std::vector<std::string> ShortcutsTo(const std::string& program) {
  std::vector<std::string> desktops;
  try {
    std::string whyNot;
    desktops.push_back(shortcut::UserDesktopFolder(ShellDesktop, whyNot));
  } catch (const std::exception& error) {
    LogLine(std::string("The user's desktop folder cannot be read: ") + error.what());
  }
  desktops.push_back(shortcut::CommonDesktopFolder());
  std::vector<std::string> found;
  for (const std::string& desktop : desktops) {
    if (desktop.empty()) continue;
    const std::string file = shortcut::ShortcutFileIn(desktop);
    if (!platform::IsFile(file)) continue;
    shortcut::TShellLink link;
    link.LinkFile = file;
    try {
      link.Read();
    } catch (const std::exception& error) {
      LogLine("The shortcut " + file + " cannot be read, it stays: " + error.what());
      continue;
    }
    if (SamePath(link.ProgramFile, program))
      found.push_back(file);
    else
      LogLine("The shortcut " + file + " starts " + link.ProgramFile + ", it stays");
  }
  return found;
}

// Whether a folder between the install folder and path (the install folder
// itself not counted) is a junction or a symbolic link, which could lead
// anywhere.
bool ReachedThroughLink(const std::string& installFolder, const std::string& path) {
  for (std::string folder = FolderOf(path); folder.size() > installFolder.size();
       folder = FolderOf(folder.substr(0, folder.size() - 1))) {
    const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return true;
  }
  return false;
}

// The project's own test builds let a scenario make the removal of the
// n-th file fail as a file the system refuses would (E2E_REMOVAL_FAULT=n):
// Wine removes every file that is not held, and a held one is found before
// anything is removed.
unsigned long RemovalFault(size_t removedSoFar) {
  if constexpr (settings::kTestBuild) {
    wchar_t value[12] = {};
    const DWORD n = GetEnvironmentVariableW(L"E2E_REMOVAL_FAULT", value, 12);
    if (n > 0 && n < 12 && std::wcstoul(value, nullptr, 10) == removedSoFar + 1)
      return ERROR_ACCESS_DENIED;
  }
  return 0;
}

// Removes a file below the install folder as it stands now, not as the
// plan saw it (perhaps long before, behind a question): each folder on the
// way opened without following a junction or link and held until the file
// is gone. 0, or the system's reason; `removed` is false when a link on the
// way (or a path not below the folder) leaves the file where it is.
unsigned long RemoveFileBelow(const std::string& installFolder, const std::string& file,
                              bool& removed) {
  removed = false;
  if (file.size() <= installFolder.size() || file.compare(0, installFolder.size(), installFolder))
    return 0;
  std::string relative = file.substr(installFolder.size());
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::unique_ptr<platform::PathBelow> at;
  std::string why;
  const std::function<void()> waiting = StepJournalOptions().waiting;
  switch (platform::PathBelow::Open(installFolder, relative, at, why, waiting)) {
    case platform::Reach::kReached:
      removed = true;
      return at->RemoveFile(waiting);
    case platform::Reach::kMissing:
      removed = true;  // gone already
      return 0;
    case platform::Reach::kRefused:
      LogLine(why);
      return 0;
    case platform::Reach::kFailed:
      break;
  }
  LogLine(why);
  return ERROR_ACCESS_DENIED;
}

// Removes a file, clearing its read-only mark and waiting out a program
// that holds it for a moment. 0, or the system's reason.
unsigned long RemoveFileWaiting(const std::string& path) {
  return platform::RemoveFileWaiting(path, StepJournalOptions().waiting);
}

// Each folder that has ended empty, deepest first; one that holds anything
// stays (the system removes no folder that does). One below the install
// folder is reached through the folders as they stand when it goes (as
// RemoveFileBelow does); a link on the way keeps it.
void RemoveEmptyFolders(const std::vector<std::string>& folders, const std::string& installFolder) {
  const std::function<void()> waiting = StepJournalOptions().waiting;
  for (const std::string& folder : folders) {
    std::string name = folder;
    while (name.size() > 3 && name.back() == '\\') name.pop_back();
    if (name.size() > installFolder.size() &&
        name.compare(0, installFolder.size(), installFolder) == 0) {
      std::string relative = name.substr(installFolder.size());
      std::replace(relative.begin(), relative.end(), '\\', '/');
      std::unique_ptr<platform::PathBelow> at;
      std::string why;
      if (platform::PathBelow::Open(installFolder, relative, at, why, waiting) !=
              platform::Reach::kReached ||
          !at->Exists() || !at->IsFolder())
        continue;
      if (const unsigned long error = at->RemoveEmptyFolder(waiting))
        LogLine("Folder kept: " + folder + ": " + platform::SystemText(error));
      else
        LogLine("Folder removed: " + folder);
      continue;
    }
    const std::wstring wide = Widen(folder);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || ReachedThroughLink(installFolder, folder))
      continue;
    if (RemoveDirectoryW(wide.c_str()))
      LogLine("Folder removed: " + folder);
    else
      LogLine("Folder kept: " + folder + ": " + platform::SystemText(GetLastError()));
  }
}

// The removal's last step: a copy of this program in a folder of its own in
// the temporary folder, started to remove the uninstaller once this
// process has ended. Best effort: what it cannot do is logged, and the
// uninstaller's file stays.
void StartUninstallerRemoval(const std::string& own) {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) {
    LogLine("No temporary folder: the uninstaller " + own + " stays");
    return;
  }
  // A new folder of this account's own, its name unforeseeable: where the
  // system account's temporary folder is C:\Windows\Temp, any user may
  // make folders, and a folder made beforehand under a name known in
  // advance would let its maker swap the copy before it starts.
  std::string folder;
  try {
    folder = platform::MakePrivateFolder(Narrow(temp), "Molvenar-uninstall-");
  } catch (const std::exception& error) {
    LogLine(std::string(error.what()) + "; the uninstaller " + own + " stays");
    return;
  }
  const std::string copy = folder + "Setup.exe";
  if (!CopyFileW(Widen(own).c_str(), Widen(copy).c_str(), TRUE)) {
    LogLine("The uninstaller cannot be copied to " + copy + ": " +
            platform::SystemText(GetLastError()) + "; the uninstaller " + own + " stays");
    RemoveDirectoryW(Widen(folder).c_str());
    return;
  }
  std::wstring line = L"\"" + Widen(copy) + L"\" /VERYSILENT " +
                      Widen(Format("/REMOVE-AFTER=%lu", GetCurrentProcessId()));
  if (!SetupLogPath().empty()) line += L" \"/LOG=" + Widen(SetupLogPath()) + L"\"";
  const HANDLE held = CreateEventW(nullptr, TRUE, FALSE,
                                  HeldEventName(GetCurrentProcessId()).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Out of a deployment tool's job where it allows: the tool's end of the
  // job must not end the last step with it.
  BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                CREATE_BREAKAWAY_FROM_JOB, nullptr, Widen(folder).c_str(),
                                &startup, &started);
  if (!created)
    created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             Widen(folder).c_str(), &startup, &started);
  if (!created) {
    LogLine("The uninstaller's removal cannot be started: " +
            platform::SystemText(GetLastError()) + "; the uninstaller " + own + " stays");
    if (held) CloseHandle(held);
    return;
  }
  CloseHandle(started.hThread);
  // This run ends only once the last step holds it.
  const HANDLE waits[] = {held, started.hProcess};
  const DWORD waited = held ? WaitForMultipleObjects(2, waits, FALSE, kHeldByLastStepMs)
                            : WAIT_FAILED;
  if (waited == WAIT_OBJECT_0)
    LogLine(Format("The uninstaller %s goes once this run has ended (process %lu, %s)",
                   own.c_str(), started.dwProcessId, copy.c_str()));
  else
    LogLine(Format("The uninstaller's removal (process %lu, %s) has not taken hold of this run; "
                   "the uninstaller %s may stay",
                   started.dwProcessId, copy.c_str(), own.c_str()));
  CloseHandle(started.hProcess);
  if (held) CloseHandle(held);
}

int Remove() {
  const std::string own = OwnProgram();
  const std::string installFolder = FindInstallFolder(own);
  bool unreadable = false;
  const std::optional<InstallRecord> record = ReadInstallRecord(installFolder, &unreadable);
  if (!record) {
    LogLine(unreadable ? "The install record " + RecordPath(installFolder) + " cannot be read"
                       : "No install record in " + installFolder);
    Dialogue().StepError(Format(TranslateFormat(kNothingInstalled).c_str(), installFolder.c_str()));
    return kExitRefused;
  }
  if (!Dialogue().MayRemove(RemovalQuestion(installFolder))) return kExitCancelled;

  const RemovalPlan plan = PlanRemoval(installFolder, *record);
  for (const std::string& line : plan.refused)
    LogLine("Record line refused, nothing removed for it: file " + line);
  for (const std::string& file : plan.inDataSet) LogLine("Kept, part of a data set: " + file);
  const std::string uninstaller = UninstallerPath(installFolder);
  const bool runningUninstaller = platform::SameFileObject(own, uninstaller);
  std::vector<std::string> files;
  for (const std::string& file : plan.files) {
    if (ReachedThroughLink(installFolder, file))
      LogLine("Reached through a linked folder, it stays: " + file);
    else if (platform::IsFile(file))
      files.push_back(file);
    else
      LogLine("Already gone: " + file);
  }
  files.push_back(RecordPath(installFolder));
  if (platform::IsFile(DataChoicePath(installFolder))) files.push_back(DataChoicePath(installFolder));
  if (!runningUninstaller && platform::IsFile(uninstaller)) files.push_back(uninstaller);

  // Nothing is removed while a program holds one of these files: the
  // question of the program step, or exit 6 in a silent run. Files the
  // record does not list are no reason to wait.
  platform::InUseSearch search;
  search.skippedFolders.assign(record->dataFolders.begin(), record->dataFolders.end());
  std::set<std::string> listed;
  for (const std::string& file : files) listed.insert(FoldedPath(file));
  for (const std::string& file : platform::FilesBelow(installFolder, search))
    if (!listed.count(FoldedPath(file))) search.skippedFiles.push_back(file);
  if (const std::optional<StepResult> ended =
          WhenFilesFree([] { return false; }, installFolder, search, StepOutcome::kAbort, true)) {
    if (ended->message.empty()) return kExitCancelled;
    Dialogue().StepError(ended->message);
    return kExitTryLater;
  }

  const std::string program = installFolder + platform::release::kProgramFileName;
  const std::vector<std::string> shortcuts = ShortcutsTo(program);
  const std::vector<InstallScope> entries = EntriesOf(installFolder);
  // Every file goes, or none: each is written down in the journal (its old
  // copy kept aside) before it is removed, and a failure puts them back.
  std::optional<transfer::StepJournal> journal;
  try {
    // An all-users install's journal, as the install's own, is for the
    // administrators' eyes only: nobody else can hold it open.
    platform::JournalOptions options = StepJournalOptions();
    options.admins_only =
        std::find(entries.begin(), entries.end(), InstallScope::kAllUsers) != entries.end();
    journal.emplace(installFolder, false, std::move(options));
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& file = files[i];
      journal->WillWrite(file);
      const unsigned long fault = RemovalFault(i);
      bool removed = false;
      if (const unsigned long error = fault ? fault : RemoveFileBelow(installFolder, file, removed))
        throw SetupError(platform::WithSystemText(
            Format(TranslateFormat(kCannotRemoveFile).c_str(), file.c_str()), error));
      LogLine(removed ? "File removed: " + file : "Reached through a link, it stays: " + file);
    }
    for (InstallScope scope : entries) {
      const std::string name = platform::UninstallEntryName(scope, kAppsEntryKey);
      std::string reason;
      if (!platform::RemoveUninstallEntry(scope, kAppsEntryKey, reason))
        throw SetupError(
            Format(TranslateFormat(kCannotRemoveEntry).c_str(), name.c_str(), reason.c_str()));
      LogLine("Apps & features: " + name + " removed");
    }
    LogJournalReport("The removal's journal", journal->Commit());
  } catch (const std::exception& error) {
    std::string message = error.what();
    if (journal) message = UndoFailedStep(*journal, "The removal's journal", message);
    Dialogue().StepError(Format(TranslateFormat(kRemovalFailed).c_str(), message.c_str()));
    return kExitProgramFailed;
  }
  for (const std::string& file : shortcuts) {
    if (const unsigned long error = RemoveFileWaiting(file))
      LogLine("The shortcut " + file + " cannot be removed: " + platform::SystemText(error));
    else
      LogLine("Shortcut removed: " + file);
  }
  RemoveEmptyFolders(plan.folders, installFolder);
  if (runningUninstaller) StartUninstallerRemoval(own);
  Dialogue().Removed(TranslateText("Molvenar is verwijderd. De gegevens van de winkel zijn "
                                   "blijven staan."));
  return kExitInstalled;
}

}  // namespace

int RunUninstall() {
  // The shortcuts are read through the shell's link object.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = kExitProgramFailed;
  try {
    code = Remove();
  } catch (const std::exception& error) {
    Dialogue().StepError(Format(TranslateFormat(kRemovalFailed).c_str(), error.what()));
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}

bool RemovalAsksForRights() {
  if (HasAdministratorRights()) return false;
  const std::vector<InstallScope> entries = EntriesOf(FindInstallFolder(OwnProgram()));
  if (std::find(entries.begin(), entries.end(), InstallScope::kAllUsers) == entries.end())
    return false;
  // Started with the rights it asked for: asking again could go on for
  // ever; the removal goes as far as the rights it has let it.
  if (RunOptions().elevated) {
    LogLine("Started again to have administrator's rights, yet without them: not asked again");
    return false;
  }
  return true;
}

int RemoveWithAdministratorsRights(const std::string& arguments) {
  LogLine("The install is for all users and this account has no administrator's rights");
  // The system's prompt needs someone at the screen to answer it.
  if (!Dialogue().ChoosesAgain()) {
    Dialogue().StepError(TranslateText(kNeedsRights));
    return kExitRefused;
  }
  const std::string own = OwnProgram();
  std::string parameters = arguments + " /ELEVATED";
  // Both runs write one log: the copy appends to this run's, which is
  // closed for it meanwhile.
  const std::string log = SetupLogPath();
  if (!RunOptions().logFile && !log.empty()) parameters += " \"/LOG=" + log + "\"";
  LogLine("Setup asks for administrator's rights and runs again: " + own + " " + parameters);
  CloseSetupLog();
  const std::wstring file = Widen(own);
  const std::wstring wideParameters = Widen(parameters);
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  run.lpVerb = L"runas";
  run.lpFile = file.c_str();
  run.lpParameters = wideParameters.c_str();
  run.nShow = SW_SHOWNORMAL;
  const bool started = ShellExecuteExW(&run) != FALSE;
  const DWORD error = started ? 0 : GetLastError();
  DWORD code = kExitProgramFailed;
  bool ended = false;
  if (started && run.hProcess) {
    ended = WaitForSingleObject(run.hProcess, INFINITE) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(run.hProcess, &code);
    CloseHandle(run.hProcess);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  if (!log.empty()) OpenSetupLog(log);
  if (!started && error == ERROR_CANCELLED) {
    LogLine("The prompt for administrator's rights was declined; nothing is removed");
    return kExitCancelled;
  }
  if (!started || !run.hProcess) {
    Dialogue().StepError(Format(TranslateFormat(kRightsNotGiven).c_str(),
                                platform::SystemText(started ? ERROR_INVALID_HANDLE : error).c_str()));
    return kExitRefused;
  }
  if (!ended) {
    LogLine("The run with administrator's rights cannot be followed to its end");
    return kExitProgramFailed;
  }
  LogLine(Format("The run with administrator's rights ended with exit code %lu", code));
  return static_cast<int>(code);
}

std::optional<std::string> WaitForUninstaller(unsigned long processId, std::string& whyNot) {
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) {
    whyNot = Format("process %lu cannot be opened: ", processId) +
             platform::SystemText(GetLastError());
    return std::nullopt;
  }
  if (const HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, HeldEventName(processId).c_str())) {
    SetEvent(held);
    CloseHandle(held);
  }
  std::vector<wchar_t> image(32768);
  DWORD size = static_cast<DWORD>(image.size());
  const bool named = QueryFullProcessImageNameW(process, 0, image.data(), &size) != FALSE;
  const DWORD error = named ? 0 : GetLastError();
  const DWORD waited = WaitForSingleObject(process, kUninstallerEndMs);
  CloseHandle(process);
  if (!named) {
    whyNot = Format("the program of process %lu cannot be named: ", processId) +
             platform::SystemText(error);
    return std::nullopt;
  }
  const std::string program = Narrow(std::wstring_view(image.data(), size));
  if (waited != WAIT_OBJECT_0) {
    whyNot = "the uninstaller " + program + " has not ended";
    return std::nullopt;
  }
  return program;
}

int RemoveEndedUninstaller(const std::optional<std::string>& uninstaller,
                           const std::string& whyNot) {
  if (!uninstaller) {
    LogLine("Nothing removed: " + whyNot);
    return kExitRefused;
  }
  // Only an uninstaller whose install record is gone: a removal that
  // ended before the record went leaves it to run again.
  const std::optional<std::string> installFolder = InstallFolderOfUninstaller(*uninstaller);
  if (!installFolder) {
    LogLine(*uninstaller + " is no uninstaller in an install folder; nothing removed");
    return kExitRefused;
  }
  // A run that started meanwhile may be installing again: its uninstaller
  // stays.
  const OneRunLock lock(kLockWaitMs);
  if (!lock.Held() || platform::PathExists(RecordPath(*installFolder))) {
    LogLine("Another run of Setup is going, or the program is installed again: " +
            *uninstaller + " stays");
    return kExitTryLater;
  }
  if (const unsigned long error = RemoveFileWaiting(*uninstaller)) {
    LogLine("The uninstaller " + *uninstaller + " cannot be removed: " +
            platform::SystemText(error));
    return kExitProgramFailed;
  }
  LogLine("File removed: " + *uninstaller);
  RemoveEmptyFolders({RecordFolder(*installFolder), *installFolder}, *installFolder);
  // A running program cannot remove its own file either: this copy and its
  // folder go when Windows next starts, where the system lets this account
  // ask for it (administrators); else they stay in the temporary folder.
  const std::string own = OwnProgram();
  const bool marked =
      MoveFileExW(Widen(own).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) &&
      MoveFileExW(Widen(FolderOf(own).substr(0, FolderOf(own).size() - 1)).c_str(), nullptr,
                  MOVEFILE_DELAY_UNTIL_REBOOT);
  LogLine(marked ? "This copy " + own + " goes when Windows next starts"
                 : "This copy " + own + " stays in the temporary folder: " +
                       platform::SystemText(GetLastError()));
  return kExitInstalled;
}

}  // namespace app
