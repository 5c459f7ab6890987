/*
 * Settles once for whom the run installs and, for an all-users install, puts the matching rights
 * on the install folder. ChooseInstallScope stores its decision in g_scope, which RunScope hands
 * out and both folder functions test first, so it has to run before them; in a per-user run they
 * return without touching the disk. MakeAllUsersInstallFolder handles a missing folder, and
 * SetInstallFolderRights then takes over the whole tree and opens a data folder below it to users.
 * A refused scope comes back as false, while a link in the tree ends in a SetupError.
 */
#include "app/run/install_scope.h"

#include <windows.h>

#include <cctype>
#include <optional>

#include "app/run/run_options.h"
#include "app/run/setup_log.h"
#include "app/run/user_dialogue.h"
#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/base/format.h"
#include "platform/i18n/translate.h"
#include "platform/win/folder_rights.h"
#include "setup_settings.h"

using platform::Format;
using platform::InstallScope;
using platform::TranslateFormat;

namespace app {

namespace {

// Stays at the per-user value until ChooseInstallScope decides; a refusal there leaves it as it
// was.
InstallScope g_scope = InstallScope::kCurrentUser;

// Under Wine there is one user, always an administrator, and no system
// account: the project's own test builds let a scenario say otherwise
// (E2E_ADMINISTRATOR, E2E_SYSTEM_ACCOUNT: "0" or "1").
std::optional<bool> StandIn(const wchar_t* name) {
  // With kTestBuild false this branch is discarded, so the environment has no say and the real
  // account check decides.
  if constexpr (settings::kTestBuild) {
    wchar_t value[4] = {};
    // The call returns the length without the closing null, so 1 means a one-character value: "1"
    // counts, while "10" returns 2 and an unset variable 0, and both are ignored.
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

// The two %s take the install folder and then the link's path; a translation must keep both in
// that order.
constexpr char kLinkInFolder[] =
    "In de installatiemap %s staat een koppeling naar een andere plaats: %s. Setup installeert "
    "hier niet voor alle gebruikers zolang die er staat. Verwijder de koppeling en start Setup "
    "opnieuw.";

constexpr char kFolderIsLink[] =
    "De installatiemap %s is een koppeling naar een andere plaats. Setup installeert daar niet "
    "voor alle gebruikers. Verwijder de koppeling en start Setup opnieuw.";

std::string WithoutBackslash(std::string folder) {
  // A drive's root keeps its backslash, because "C:" alone means the current folder on that drive:
  // "C:\" stays whole, "C:\Shop\" becomes "C:\Shop".
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// The folder above `folder` (with or without its closing backslash), with
// a closing backslash.
std::string ParentOf(const std::string& folder) {
  const std::string bare = WithoutBackslash(folder);
  const size_t slash = bare.rfind('\\');
  // "C:\Apps\Shop\" gives "C:\Apps\"; a root such as "C:\" gives itself, and a path without a
  // backslash gives an empty string.
  return slash == std::string::npos ? std::string() : bare.substr(0, slash + 1);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which the bytes of a non-ASCII letter can be where
  // char is signed; hence the inner cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Whether `inner` lies below `outer` (both with a closing backslash).
bool LiesBelow(const std::string& inner, const std::string& outer) {
  const std::string a = Upper(inner);
  const std::string b = Upper(outer);
  // The closing backslash in b keeps "C:\Shop2\" from counting as below "C:\Shop\". Equal folders
  // and an empty inner path fail the size test.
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
  LogLine(allUsers ? "Installation for all users (/ALLUSERS)"
                   : "Installation for all users: Setup runs as the system account, whose "
                     "desktop and Apps & features entries no user sees");
  return true;
}

InstallScope RunScope() { return g_scope; }

bool HasAdministratorRights() { return IsSystemAccount() || IsAdministrator(); }

void MakeAllUsersInstallFolder(const std::string& installFolder) {
  if (g_scope != InstallScope::kAllUsers || platform::IsFolder(installFolder)) return;
  // The drive's root is there; a deeper install folder's folders above it
  // are no program folder.
  const std::string above = ParentOf(installFolder);
  // A parent of three characters is a root such as "C:\", with nothing to make.
  if (above.size() > 3) platform::ForceFolders(above);
  platform::EnableOwnerPrivileges();
  if (platform::MakeFolderWithRights(WithoutBackslash(installFolder),
                                     platform::kProgramFolderRights))
    LogLine("Install folder made with a program folder's rights: " + installFolder + " (" +
            platform::kProgramFolderRights + ")");
}

void SetInstallFolderRights(const std::string& installFolder, const std::string& dataSetFolder) {
  if (g_scope != InstallScope::kAllUsers) return;
  // Data kept elsewhere is passed on as an empty path, and its rights are not touched further down
  // either.
  const bool dataBelow = LiesBelow(dataSetFolder, installFolder);
  const platform::TakeOver taken =
      platform::TakeOverProgramFolder(installFolder, dataBelow ? dataSetFolder : std::string());
  if (taken.reparsePoint) {
    LogLine("A junction or link lies in the install folder, nothing is installed: " +
            *taken.reparsePoint);
    // The link may be the install folder itself, which needs a text of its own; Windows paths
    // ignore case, so both sides are upper-cased.
    if (Upper(*taken.reparsePoint) == Upper(installFolder))
      throw platform::SetupError(
          Format(TranslateFormat(kFolderIsLink).c_str(), installFolder.c_str()));
    throw platform::SetupError(Format(TranslateFormat(kLinkInFolder).c_str(),
                                      installFolder.c_str(), taken.reparsePoint->c_str()));
  }
  LogLine(Format("Rights of %s (owner Administrators; administrators and the system account "
                 "full control, users read and run) set on %u files and folders: %s; read back: %s",
                 installFolder.c_str(), static_cast<unsigned>(taken.changed),
                 platform::kProgramFolderRights,
                 taken.readBack.c_str()));
  // On NTFS the rights belong to the file and not to one of its names, so a change here would also
  // reach names outside the install folder.
  for (const std::string& file : taken.otherNames)
    LogLine("Rights left as they are: " + file + " has other names too (hard links)");
  if (!dataBelow) return;
  const std::string above = ParentOf(dataSetFolder);
  // With "C:\Shop\" as install folder, data in "C:\Shop\data\set\" needs "C:\Shop\data\" made
  // first; for "C:\Shop\data\" the parent is the install folder itself and is skipped. This comes
  // after the link check, so a refused install makes no data folder.
  if (above.size() > installFolder.size()) platform::ForceFolders(above);
  const platform::RightsGiven data = platform::LetUsersChange(WithoutBackslash(dataSetFolder));
  LogLine("Rights of " + dataSetFolder + " (users may also change what lies there): " + data.set +
          "; read back: " + data.readBack);
}

}  // namespace app
