/*
 * Copies the running program into the install record's folder as the uninstaller and registers
 * that copy with Windows. The work falls into two calls around the program step's commit:
 * PlaceUninstaller runs while the journal is open, so a failed step can undo the copy, and
 * WriteAppsEntry runs once the files stand. Both take the path from UninstallerPath, so the
 * registered command names the file that was placed. The first raises on failure; the second logs
 * a failed write and returns false.
 */
#include "app/steps/apps_entry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/record/install_record.h"
#include "app/record/removal_plan.h"
#include "app/run/application.h"
#include "app/run/install_scope.h"
#include "app/run/setup_log.h"
#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/base/format.h"
#include "platform/base/release_contract.h"
#include "platform/win/uninstall_entry.h"
#include "setup_settings.h"
#include "transfer/step_journal.h"

using platform::Format;
using platform::InstallScope;
using platform::SetupError;

namespace app {

namespace {

// The name Apps & features shows.
constexpr char kDisplayName[] = "Molvenar";
constexpr size_t kCopyChunk = 1 << 16;

// This program's own file, copied to `target` unless it is that file.
void CopyOwnProgram(const std::string& target) {
  const std::string own =
      platform::FileContaining(reinterpret_cast<const void*>(&CopyOwnProgram));
  // An install started from the placed copy has that file as its own program, and Windows does not
  // let a running program's file be overwritten.
  if (platform::SameFileObject(own, target)) return;
  const std::unique_ptr<platform::FileReader> source = platform::FileReader::Open(own);
  if (!source)
    throw SetupError(platform::WithSystemText("Setup kan zijn eigen bestand " + own +
                                                  " niet lezen.",
                                              GetLastError()));
  std::vector<char> chunk(kCopyChunk);
  const platform::BesideOutcome copied = platform::WriteBesideThenReplace(
      target, target + ".new", platform::BesideCopy::kWaiting,
      [&](platform::NewFile& file) {
        // Advances by what was really read, so a short read is harmless: 150000 bytes go as 65536,
        // 65536 and 18928.
        for (uint64_t at = 0; at < source->Size();) {
          const std::optional<size_t> n = source->ReadAt(at, chunk.data(), chunk.size());
          // A read of zero bytes before the end counts as a failure; otherwise the loop would
          // never finish.
          if (!n || *n == 0 || !file.Write(chunk.data(), *n)) return false;
          at += *n;
        }
        return true;
      },
      [] { ProcessMessages(); });
  if (copied.step != platform::BesideStep::kDone)
    throw SetupError(platform::WithSystemText(
        "Het verwijderprogramma " + target + " kan niet worden geschreven.", copied.error));
}

// The sizes of the files the record lists, in KiB rounded up: what Apps &
// features shows as the program's size. A listed file that is gone counts
// nothing; a line that does not name a file below the folder is not read.
uint32_t ProgramKiB(const std::string& installFolder, const InstallRecord& record) {
  uint64_t bytes = 0;
  for (const std::string& recorded : record.files)
    if (const std::optional<std::string> relative = RecordedFileBelow(recorded))
      bytes += platform::FileSize(installFolder + *relative).value_or(0);
  // Adding 1023 rounds up: 1 byte gives 1 KiB, 1024 give 1, 1025 give 2, and none gives 0.
  const uint64_t kib = (bytes + 1023) / 1024;
  // Held at the largest 32-bit value, since a plain cast would wrap a huge sum to a small one.
  return kib > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kib);
}

// The local date as eight digits, so 5 March 2024 gives 20240305.
std::string Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Format("%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
}

std::string WithoutClosingBackslash(std::string folder) {
  // A drive root keeps its backslash, because "C:" alone means the current folder on that drive;
  // "C:\Shop\" becomes "C:\Shop".
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

std::string UninstallerPath(const std::string& installFolder) {
  return RecordFolder(installFolder) + "\\Setup.exe";
}

void PlaceUninstaller(const std::string& installFolder, transfer::StepJournal& journal) {
  const std::string recordFolder = RecordFolder(installFolder) + "\\";
  const std::string uninstaller = UninstallerPath(installFolder);
  journal.WillMakeFolders(recordFolder);
  journal.WillWrite(uninstaller);
  // The copy goes through this neighbouring file, so a run cut short may leave it behind. The name
  // must match the one CopyOwnProgram passes.
  journal.WillWrite(uninstaller + ".new");
  platform::ForceFolders(recordFolder);
  CopyOwnProgram(uninstaller);
}

bool WriteAppsEntry(const std::string& installFolder, const InstallRecord& record) {
  const std::string uninstaller = UninstallerPath(installFolder);
  const InstallScope scope = RunScope();
  platform::UninstallEntry entry;
  entry.displayName = kDisplayName;
  // The release installed when the archives name one, else Setup's own.
  entry.displayVersion = record.release ? record.release->Text() : settings::kVersion;
  entry.publisher = settings::kPublisher;
  entry.installLocation = WithoutClosingBackslash(installFolder);
  entry.displayIcon = installFolder + platform::release::kProgramFileName;
  // The quotes keep a path with spaces in one piece, with the switch outside them.
  entry.uninstallString = "\"" + uninstaller + "\" /UNINSTALL";
  entry.quietUninstallString = entry.uninstallString + " /VERYSILENT";
  entry.estimatedSizeKiB = ProgramKiB(installFolder, record);
  entry.installDate = Today();
  try {
    platform::WriteUninstallEntry(scope, kAppsEntryKey, entry);
  } catch (const std::exception& error) {
    LogLine("Apps & features: " + platform::UninstallEntryName(scope, kAppsEntryKey) +
            " cannot be written: " + error.what());
    // Returns before the other scope's entry is touched, so a failed write does not cost the user
    // an entry that still works.
    return false;
  }
  LogLine(Format("Apps & features: %s written, version %s, %u KiB, uninstaller %s",
                 platform::UninstallEntryName(scope, kAppsEntryKey).c_str(),
                 entry.displayVersion.c_str(), entry.estimatedSizeKiB, uninstaller.c_str()));

  // One entry at a time: an install of the other kind replaces the first.
  const InstallScope other =
      scope == InstallScope::kAllUsers ? InstallScope::kCurrentUser : InstallScope::kAllUsers;
  std::string reason;
  // Comes after the new entry is written, and a failure here is only logged: this run's entry
  // already stands, so the result remains true.
  if (!platform::RemoveUninstallEntry(other, kAppsEntryKey, reason))
    LogLine("Apps & features: " + platform::UninstallEntryName(other, kAppsEntryKey) +
            " cannot be removed: " + reason);
  return true;
}

}  // namespace app
