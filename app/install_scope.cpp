/*
 * Decides whether the run installs for one user or for all, and sets folder rights to match.
 * ChooseInstallScope stores its decision in g_scope, which RunScope and SetInstallFolderRights
 * read, so it has to run before them; until then the scope is the current user. A refusal leaves
 * g_scope unchanged.
 */
#include "app/install_scope.h"

#include <windows.h>

#include <cctype>
#include <optional>

#include "app/run_options.h"
#include "app/setup_log.h"
#include "app/user_dialogue.h"
#include "platform/base/files.h"
#include "platform/i18n/translate.h"
#include "platform/win/folder_rights.h"
#include "setup_settings.h"

using platform::InstallScope;

namespace app {

namespace {

InstallScope g_scope = InstallScope::kCurrentUser;

// Under Wine there is one user, always an administrator, and no system
// account: the project's own test builds let a scenario say otherwise
// (E2E_ADMINISTRATOR, E2E_SYSTEM_ACCOUNT: "0" or "1").
std::optional<bool> StandIn(const wchar_t* name) {
  if constexpr (settings::kTestBuild) {
    wchar_t value[4] = {};
    // The call returns the length without the closing NUL, so 1 means exactly one character; an
    // unset variable gives 0.
    if (GetEnvironmentVariableW(name, value, 4) == 1 && (value[0] == L'0' || value[0] == L'1'))
      return value[0] == L'1';
  }
  return std::nullopt;
}

bool IsAdministrator() {
  const std::optional<bool> standIn = StandIn(L"E2E_ADMINISTRATOR");
  return standIn ? *standIn : platform::RunsAsAdministrator();
}

bool IsSystemAccount() {
  const std::optional<bool> standIn = StandIn(L"E2E_SYSTEM_ACCOUNT");
  return standIn ? *standIn : platform::RunsAsSystemAccount();
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Whether `inner` lies below `outer` (both with a closing backslash).
bool LiesBelow(const std::string& inner, const std::string& outer) {
  const std::string a = Upper(inner);
  const std::string b = Upper(outer);
  return a.size() > b.size() && a.compare(0, b.size(), b) == 0;
}

}  // namespace

bool ChooseInstallScope() {
  const bool allUsers = RunOptions().allUsers;
  const bool system = IsSystemAccount();
  if (!allUsers && !system) {
    g_scope = InstallScope::kCurrentUser;
    return true;
  }
  // The system account holds every right an administrator has.
  if (!system && !IsAdministrator()) {
    LogLine("/ALLUSERS: this account has no administrator's rights; nothing is installed");
    Dialogue().StepError(platform::TranslateText(
        "Een installatie voor alle gebruikers (/ALLUSERS) vraagt beheerdersrechten. Start Setup "
        "als administrator, of vanuit het beheerprogramma, of laat /ALLUSERS weg."));
    return false;
  }
  g_scope = InstallScope::kAllUsers;
  // When both reasons hold, /ALLUSERS is the one logged.
  LogLine(allUsers ? "Installation for all users (/ALLUSERS)"
                   : "Installation for all users: Setup runs as the system account, whose "
                     "desktop and Apps & features entries no user sees");
  return true;
}

InstallScope RunScope() { return g_scope; }

void SetInstallFolderRights(const std::string& installFolder, const std::string& dataSetFolder) {
  if (g_scope != InstallScope::kAllUsers) return;
  // The rights are set by the call inside this log line; taking the line out would leave them
  // unset.
  LogLine("Rights of " + installFolder +
          " (administrators and the system account full control, users read and run): " +
          platform::SetProgramFolderRights(installFolder));
  // A data set elsewhere keeps the rights it has.
  if (!LiesBelow(dataSetFolder, installFolder)) return;
  // The folder must exist before its rights can be changed.
  platform::ForceFolders(dataSetFolder);
  LogLine("Rights of " + dataSetFolder + " (users may also change what lies there): " +
          platform::LetUsersChange(dataSetFolder));
}

}  // namespace app
