#pragma once
// Who this process runs as, and whom an installation is for.
#include <string>

namespace platform {

// Whom an installation is for: the user who runs it (the shortcut on that
// user's desktop, the Apps & features entry under HKEY_CURRENT_USER), or
// every user of the PC (the common desktop, HKEY_LOCAL_MACHINE).
enum class InstallScope { kCurrentUser, kAllUsers };

// True when the process's token holds the Administrators group in force:
// under UAC only an elevated process does.
bool RunsAsAdministrator();

// True when the process runs as the system account (LocalSystem), as
// deployment tools such as Intune and Group Policy run setups.
bool RunsAsSystemAccount();

// The process's account as a security identifier in text ("S-1-5-18" for
// the system account), for the rights of a folder only it may use. Empty
// when the token cannot be read.
std::string AccountSidText();

// Enables, where the token holds them (administrators and the system
// account do), the privileges to take ownership of a file and to read and
// restore any file: an administrator may then make Administrators the
// owner of a folder another account owns, and open it to do so whatever
// its rights say. Quietly does nothing for a privilege the token lacks.
void EnableOwnerPrivileges();

}  // namespace platform
