/*
 * Finds the journals that interrupted runs left behind and undoes them. UndoLeftoverJournals goes
 * through the install folders on the fixed drives, reads each one's install record for its data
 * folders and passes both kinds to UndoIn, which adds its result to one shared list. An empty list
 * means there is nothing to tell the user.
 */
#include "app/leftover_journals.h"

#include <windows.h>

#include <optional>

#include "app/application.h"
#include "app/install_record.h"
#include "app/setup_log.h"
#include "app/step_log.h"
#include "platform/base/change_journal.h"
#include "platform/base/files.h"

namespace app {

namespace {

std::vector<std::string> FixedDriveInstallFolders() {
  std::vector<std::string> folders;
  const DWORD drives = GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    // Bit n stands for a drive letter: bit 2, value 4, is C.
    if (!(drives & (1u << n))) continue;
    const char letter = static_cast<char>('A' + n);
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + n), L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_FIXED) folders.push_back(InstallFolderOn(letter));
  }
  return folders;
}

void UndoIn(const std::string& folder, std::vector<LeftoverUndone>& undone) {
  // Without a journal folder there is nothing to undo, and nothing is logged.
  if (!platform::IsFolder(platform::JoinPath(folder, platform::kJournalFolderName))) return;
  platform::JournalOptions options;
  // Handles pending messages during a wait, so the run's windows keep responding.
  options.waiting = [] { ProcessMessages(); };
  const platform::JournalReport report = platform::UndoLeftover(folder, options);
  LogJournalReport("The journal an earlier run left in " + folder, report);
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

}  // namespace

std::vector<LeftoverUndone> UndoLeftoverJournals() {
  std::vector<LeftoverUndone> undone;
  for (const std::string& installFolder : FixedDriveInstallFolders()) {
    // Most drives hold no installation; this skips reading a record there.
    if (!platform::IsFolder(installFolder)) continue;
    // The data sets first: the record that names them is undone with the
    // program step.
    if (const std::optional<InstallRecord> record = ReadInstallRecord(installFolder))
      for (const std::string& data : record->dataFolders) UndoIn(data, undone);
    UndoIn(installFolder, undone);
  }
  return undone;
}

}  // namespace app
