#pragma once
// What an installed program leaves for the administrator's tools: the
// uninstaller, a copy of Setup.exe in the install record's folder
// (install_record.h), and the entry in Apps & features that points at it.
#include <string>

namespace transfer {
class StepJournal;
}

namespace app {

struct InstallRecord;

// The entry's key below ...\Uninstall.
constexpr const char* kAppsEntryKey = "Molvenar";

// The uninstaller's copy of Setup.exe: installFolder\SETUP-RECORD\Setup.exe.
std::string UninstallerPath(const std::string& installFolder);

// In the program step: Setup.exe copied to
// installFolder\SETUP-RECORD\Setup.exe (written beside and renamed over),
// written down in the step's journal first. installFolder ends with a
// backslash. Raises SetupError.
void PlaceUninstaller(const std::string& installFolder, transfer::StepJournal& journal);

// After the program step's commit, never before: the entry written for the
// run's scope and the other scope's entry removed, so that a run that
// fails, is cut short or is undone leaves the entries as they were. The
// entry's version is the record's release (Setup's own when none is known)
// and its size that of the files the record lists. False, logged, when
// the entry cannot be written.
bool WriteAppsEntry(const std::string& installFolder, const InstallRecord& record);

}  // namespace app
