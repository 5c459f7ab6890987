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

// For an all-users install, the rights of a program folder on installFolder
// and users' right to change the data set's folder when it lies below it
// (the folder made when missing); a per-user install keeps the inherited
// rights. Both folders end with a backslash. Raises SetupError.
void SetInstallFolderRights(const std::string& installFolder, const std::string& dataSetFolder);

}  // namespace app
