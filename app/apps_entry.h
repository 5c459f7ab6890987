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

// After the program step: Setup.exe copied to
// installFolder\SETUP-RECORD\Setup.exe (written beside and renamed over),
// the entry written for the run's scope and the other scope's entry
// removed. The entry's version is the record's release (Setup's own when
// none is known) and its size that of the files the record lists.
// installFolder ends with a backslash. The copy is written down in the
// program step's journal first. Raises SetupError.
void RecordProgramInstalled(const std::string& installFolder, const InstallRecord& record,
                            transfer::StepJournal& journal);

}  // namespace app
