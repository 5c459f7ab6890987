#pragma once
// Whom this installation is for: the user who runs it, or every user of the
// PC (/ALLUSERS, or a run as the system account, whose desktop and entries
// no user sees). Decided once, before anything is fetched.
#include <string>

#include "platform/win/account.h"

namespace app {

// Decides the run's scope from /ALLUSERS and the account, and logs an
// all-users install with its reason. /ALLUSERS without administrator's
// rights is refused: false, the message shown through the run's dialogue,
// nothing changed.
bool ChooseInstallScope();
platform::InstallScope RunScope();

// Whether this run holds administrator's rights (an elevated administrator,
// or the system account), whatever the install is for: such a run trusts
// nothing on the disk that a standard account could have written
// (app/steps/leftover_journals.cpp) and locks out other runs in the
// administrators' own namespace (app/run/run_lock.cpp). The test builds'
// stand-ins count.
bool HasAdministratorRights();

// For an all-users install, the install folder made when missing with a
// program folder's rights in the same call (nothing inherited from the
// drive, where every user may write, for a moment), before the program
// step looks at it; a per-user install leaves it to the step. The folder
// ends with a backslash. Raises SetupError.
void MakeAllUsersInstallFolder(const std::string& installFolder);

// For an all-users install, before anything is written in the install
// folder: Administrators made its owner and a program folder's rights set
// on it and on everything in it (a folder a user made, or a per-user
// install left, would stay theirs to change otherwise), and users' right
// to change the data set's folder when it lies below it (the folder made
// when missing). A junction or link in the tree refuses the install with
// its path: nothing is changed through it. A per-user install keeps the
// inherited rights. Both folders end with a backslash. Raises SetupError.
void SetInstallFolderRights(const std::string& installFolder, const std::string& dataSetFolder);

}  // namespace app
