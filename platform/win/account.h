#pragma once
// Who this process runs as, and whom an installation is for.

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

}  // namespace platform
