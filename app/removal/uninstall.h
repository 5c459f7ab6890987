#pragma once
// Setup.exe /UNINSTALL: the installed program removed again, as the
// install record lists it, with its shortcut and its entry in Apps &
// features; the data sets stay untouched.
//
// The uninstaller is the copy of Setup.exe the install left in
// <install>\SETUP-RECORD\, and a running program's file cannot be removed.
// So the run that removes the program leaves that one file, and as its
// last act starts a copy of itself from the temporary folder with
// /REMOVE-AFTER=<its process id>; the copy waits until the uninstaller has
// ended, removes its file and the folders that leaves empty, and asks the
// system to remove the copy itself when Windows next starts. The
// uninstaller ends with the removal's exit code without waiting for it.
#include <optional>
#include <string>

namespace app {

// The removal, under the one-run lock and after earlier runs' leftovers
// are undone: the exit code. Run on the main thread: it asks through the
// run's dialogue.
int RunUninstall();

// Whether this /UNINSTALL is to ask for administrator's rights before it
// does anything: the install it finds is for all users (an entry under
// HKEY_LOCAL_MACHINE names it) and this account has no administrator's
// rights. A run started again with the rights it asked for (/ELEVATED)
// never asks again.
bool RemovalAsksForRights();

// The removal run again with administrator's rights, once this run has let
// go of the one-run lock: in a run the user walks, this program started
// with `arguments` and /ELEVATED through the system's prompt for the
// rights, waited for, and its exit code given (2 when the prompt is
// declined); a silent run cannot answer the prompt and ends with 1 and
// the reason.
int RemoveWithAdministratorsRights(const std::string& arguments);

// /REMOVE-AFTER: waits for the uninstaller process `processId` to end.
// Gives its program file when that is the copy in an install folder's
// record folder whose record is gone, else nothing (the reason logged once
// the log is open: see RemoveEndedUninstaller).
std::optional<std::string> WaitForUninstaller(unsigned long processId, std::string& whyNot);

// Removes the ended uninstaller's file, the record folder and the install
// folder when they are then empty, and marks this copy for removal when
// Windows starts. The exit code.
int RemoveEndedUninstaller(const std::optional<std::string>& uninstaller,
                           const std::string& whyNot);

}  // namespace app
