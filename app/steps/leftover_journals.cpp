#include "app/steps/leftover_journals.h"

#include <windows.h>

#include <cctype>
#include <optional>

#include "app/record/install_record.h"
#include "app/record/removal_plan.h"
#include "app/run/application.h"
#include "app/run/install_scope.h"
#include "app/run/setup_log.h"
#include "app/steps/step_log.h"
#include "platform/base/change_journal.h"
#include "platform/base/files.h"
#include "platform/base/sddl_trust.h"
#include "platform/base/utf.h"
#include "platform/win/account.h"
#include "platform/win/owner_and_dacl.h"
#include "setup_settings.h"

namespace app {

namespace {

constexpr char kDataJournalFolder[] = "DATA-JOURNAL";

std::vector<std::string> FixedDriveInstallFolders() {
  std::vector<std::string> folders;
  const DWORD drives = GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    if (!(drives & (1u << n))) continue;
    const char letter = static_cast<char>('A' + n);
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + n), L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_FIXED) folders.push_back(InstallFolderOn(letter));
  }
  return folders;
}

std::string WithoutBackslash(std::string folder) {
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

std::string LastPart(const std::string& path) {
  const std::string bare = WithoutBackslash(path);
  const size_t cut = bare.find_last_of("\\/");
  return cut == std::string::npos ? bare : bare.substr(cut + 1);
}

// The descriptor as the judgement sees it. Under Wine the one account, an
// administrator, owns everything, and each file's rights are made up from
// its Unix mode: the test builds read that account as the administrators,
// and E2E_FOREIGN_OWNER=<name> gives whatever bears that last name another
// owner, a standard account, as a user's own folder has on Windows.
std::string AsJudged(const std::string& path, std::string sddl) {
  if constexpr (settings::kTestBuild) {
    static const std::string self = platform::AccountSidText();
    if (!self.empty())
      for (size_t at = sddl.find(self); at != std::string::npos; at = sddl.find(self, at)) {
        const size_t end = at + self.size();
        // The whole account, not the start of a longer one.
        if (end < sddl.size() && (sddl[end] == '-' || std::isdigit(static_cast<unsigned char>(
                                                          sddl[end])))) {
          at = end;
          continue;
        }
        sddl.replace(at, self.size(), "BA");
        at += 2;
      }
    wchar_t foreign[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"E2E_FOREIGN_OWNER", foreign, MAX_PATH);
    if (n > 0 && n < MAX_PATH && FoldedPath(platform::Narrow(foreign)) == FoldedPath(LastPart(path))) {
      size_t end = 2;
      while (end + 1 < sddl.size() &&
             !(sddl[end + 1] == ':' && (sddl[end] == 'G' || sddl[end] == 'D' || sddl[end] == 'S')))
        ++end;
      if (end + 1 >= sddl.size()) end = sddl.size();
      if (sddl.compare(0, 2, "O:") == 0)
        sddl.replace(0, end, "O:S-1-5-21-1004336348-1177238915-682003330-1001");
    }
  }
  return sddl;
}

// Why a run with administrator's rights may not act on the objects of a
// chain: `top` (a folder) and each part below it, the last one the object
// itself. What is not there is no reason: nothing of it can be acted on.
std::optional<std::string> WhyUntrusted(const std::string& top,
                                        const std::vector<std::string>& below) {
  std::vector<std::string> chain = {WithoutBackslash(top)};
  for (const std::string& part : below) chain.push_back(platform::JoinPath(chain.back(), part));
  for (size_t n = 0; n < chain.size(); ++n) {
    const std::string& path = chain[n];
    const platform::OwnerAndDacl read = platform::ReadOwnerAndDacl(path);
    switch (read.read) {
      case platform::OwnerAndDacl::Read::kMissing:
        return std::nullopt;
      case platform::OwnerAndDacl::Read::kReparsePoint:
      case platform::OwnerAndDacl::Read::kFailed:
        return path + ": " + read.why;
      case platform::OwnerAndDacl::Read::kRead:
        break;
    }
    const platform::TrustedAs as = n + 1 == chain.size() ? platform::TrustedAs::kItself
                                                         : platform::TrustedAs::kFolderAbove;
    if (const std::optional<std::string> why =
            platform::WhyUntrusted(AsJudged(path, read.sddl), as))
      return path + ": " + *why;
  }
  return std::nullopt;
}

// Why the search skips a data line: nothing when it may look there.
std::optional<std::string> WhySkipped(const std::string& folder, bool administrator) {
  if (folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') &&
      (folder[1] == '\\' || folder[1] == '/')) {
    if (administrator) return std::string("a network path");
    return std::nullopt;
  }
  const bool onDrive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                       folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  if (!onDrive) return std::string("not a full path on a drive");
  // No part may lead back up: the folder must lie below the root itself.
  std::string rest = folder.substr(3);
  bool below = false;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
    const std::string part = rest.substr(start, end - start);
    if (part == "." || part == "..") return std::string("a path that leads back up");
    if (!part.empty()) below = true;
    start = end + 1;
  }
  if (!below) return std::string("a drive's root");
  if (administrator) {
    const wchar_t root[] = {static_cast<wchar_t>(folder[0]), L':', L'\\', 0};
    if (GetDriveTypeW(root) != DRIVE_FIXED)
      return std::string("not on a fixed local drive (another account's mapped drive, a "
                         "removable disk)");
  }
  return std::nullopt;
}

// Renames an untrusted journal's folder (name, in folder) aside, so that
// nothing takes it for a journal again and this run's own journal can be
// made there: only a real folder in a real folder. A link is left where it
// is: Wine renames what a link leads to, and Setup moves nothing outside
// the folder on any system (a run for all users then refuses the install
// folder with the link's name; the link's owner must remove it).
void SetAside(const std::string& folder, const std::string& name) {
  const std::string journal = platform::JoinPath(folder, name);
  for (const std::string& path : {WithoutBackslash(folder), journal}) {
    const platform::OwnerAndDacl read = platform::ReadOwnerAndDacl(path);
    if (read.read != platform::OwnerAndDacl::Read::kRead) {
      LogLine("Left where it is, not acted on: " + path + ": " + read.why);
      return;
    }
  }
  for (int n = 1; n < 100; ++n) {
    const std::string aside = journal + ".untrusted-" + std::to_string(n);
    if (platform::PathExists(aside)) continue;
    if (MoveFileExW(platform::Widen(journal).c_str(), platform::Widen(aside).c_str(), 0)) {
      LogLine("Set aside, never to be undone: " + journal + " is now " + aside);
    } else {
      LogLine("Left where it is, not acted on: " + journal + " cannot be renamed aside: " +
              platform::SystemText(GetLastError()));
    }
    return;
  }
}

// A journal whose rights keep a standard run out: an all-users install's.
bool OnlyAdministratorsMayOpen(const std::string& journal) {
  const HANDLE h = CreateFileW(platform::Widen(journal).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

void Count(const std::string& folder, const platform::JournalReport& report,
           std::vector<LeftoverUndone>& undone) {
  switch (report.state) {
    case platform::JournalReport::State::kUndone:
      undone.push_back({folder, true});
      break;
    case platform::JournalReport::State::kIncomplete:
      // Only what could not be put back is the user's business.
      undone.push_back({folder, report.failed.empty()});
      break;
    default:
      break;  // nothing there, committed, or a live run's
  }
}

platform::JournalOptions LeftoverOptions() {
  platform::JournalOptions options;
  options.waiting = [] { ProcessMessages(); };
  return options;
}

// The journal in folder's SETUP-JOURNAL. `top` is where the judgement of
// an administrator's run starts: the install folder, or the data set.
void UndoIn(const std::string& folder, bool administrator, std::vector<LeftoverUndone>& undone) {
  const std::string journalFolder = platform::JoinPath(folder, platform::kJournalFolderName);
  if (!platform::IsFolder(journalFolder)) return;
  const std::string journal = platform::JoinPath(journalFolder, platform::kJournalFileName);
  if (administrator) {
    if (const std::optional<std::string> why =
            WhyUntrusted(folder, {platform::kJournalFolderName, platform::kJournalFileName})) {
      LogLine("The journal an earlier run left in " + folder +
              " is not trusted, and not undone: " + *why);
      SetAside(folder, platform::kJournalFolderName);
      return;
    }
  } else if (OnlyAdministratorsMayOpen(journal)) {
    LogLine("The journal an earlier run left in " + folder +
            " is an administrator's: a run with administrator's rights undoes it");
    return;
  }
  const platform::JournalReport report = platform::UndoLeftover(folder, LeftoverOptions());
  LogJournalReport("The journal an earlier run left in " + folder, report);
  Count(folder, report, undone);
}

// The data step's journal kept in the install folder's SETUP-RECORD.
void UndoDataJournalIn(const std::string& installFolder, bool administrator,
                       std::vector<LeftoverUndone>& undone) {
  const std::string home = platform::JoinPath(RecordFolder(installFolder), kDataJournalFolder);
  if (!platform::IsFolder(home)) return;
  if (!administrator) {
    LogLine("The data set's journal an earlier run left in " + home +
            " is an administrator's: a run with administrator's rights undoes it");
    return;
  }
  if (const std::optional<std::string> why =
          WhyUntrusted(installFolder, {kRecordFolderName, kDataJournalFolder,
                                       platform::kJournalFileName})) {
    LogLine("The data set's journal an earlier run left in " + home +
            " is not trusted, and not undone: " + *why);
    SetAside(RecordFolder(installFolder), kDataJournalFolder);
    return;
  }
  const platform::JournalReport report = platform::UndoLeftoverIn(home, LeftoverOptions());
  const std::string folder = report.folder.empty() ? home : report.folder;
  LogJournalReport("The data set's journal an earlier run left in " + home + " for " + folder,
                   report);
  Count(folder, report, undone);
}

// The data set folders the install record names that this run may look in.
std::vector<std::string> DataFoldersToSearch(const std::string& installFolder,
                                             bool administrator) {
  if (!platform::PathExists(RecordPath(installFolder))) return {};
  if (administrator) {
    if (const std::optional<std::string> why =
            WhyUntrusted(installFolder, {kRecordFolderName, kRecordFileName})) {
      LogLine("The install record " + RecordPath(installFolder) +
              " is not trusted: the data sets it names are not searched: " + *why);
      return {};
    }
  }
  std::vector<std::string> folders;
  for (const std::string& data : ReadRecordedDataFolders(installFolder)) {
    if (const std::optional<std::string> why = WhySkipped(data, administrator)) {
      LogLine("The install record's data line " + data + " is not searched: " + *why);
      continue;
    }
    folders.push_back(data);
  }
  return folders;
}

}  // namespace

std::vector<LeftoverUndone> UndoLeftoverJournals() {
  const bool administrator = HasAdministratorRights();
  std::vector<LeftoverUndone> undone;
  for (const std::string& installFolder : FixedDriveInstallFolders()) {
    if (!platform::IsFolder(installFolder)) continue;
    // The data sets first: the record that names them is undone with the
    // program step.
    UndoDataJournalIn(installFolder, administrator, undone);
    for (const std::string& data : DataFoldersToSearch(installFolder, administrator))
      UndoIn(data, administrator, undone);
    UndoIn(installFolder, administrator, undone);
  }
  return undone;
}

std::optional<std::string> WhyRecordedDataSetIgnored(const std::string& installFolder,
                                                     const std::string& fileName,
                                                     const std::string& dataSet) {
  const bool administrator = HasAdministratorRights();
  if (administrator)
    if (std::optional<std::string> why =
            WhyUntrusted(installFolder, {kRecordFolderName, fileName}))
      return "not trusted: " + *why;
  return WhySkipped(dataSet, administrator);
}

std::string DataJournalHome(const std::string& installFolder, const std::string& dataSet) {
  if (RunScope() != platform::InstallScope::kAllUsers) return std::string();
  if (installFolder.empty() || dataSet.empty() ||
      std::toupper(static_cast<unsigned char>(installFolder[0])) !=
          std::toupper(static_cast<unsigned char>(dataSet[0]))) {
    LogLine("The data set " + dataSet + " lies on another drive than the install folder: its " +
            "journal is kept in it");
    return std::string();
  }
  if (const std::optional<std::string> why = WhyUntrusted(installFolder, {kRecordFolderName})) {
    LogLine("The data set's journal is kept in " + dataSet + ": the install folder is not the " +
            "administrators' alone: " + *why);
    return std::string();
  }
  const std::string records = RecordFolder(installFolder);
  if (!platform::IsFolder(records) && !platform::MakeFolder(records)) return std::string();
  return platform::JoinPath(records, kDataJournalFolder);
}

}  // namespace app
