#include "shortcut/desktop_shortcut.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/base/files.h"
#include "platform/base/format.h"
#include "platform/base/release_contract.h"
#include "platform/base/utf.h"
#include "shortcut/registry_key.h"

using platform::Narrow;
using platform::WithTrailingBackslash;

namespace shortcut {

namespace {

constexpr wchar_t kShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace

std::string ShellDesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(
          SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return {};
  }
  return Narrow(path);
}

DesktopShortcutResult CreateDesktopShortcut(TShellLink& link, const std::string& installFolder,
                                            const std::function<std::string()>& shellDesktop) {
  RegistryKey key(HKEY_CURRENT_USER, kShellFoldersKey);
  if (!key.IsOpen()) return {false, "the Shell Folders key cannot be opened"};
  link.Description = "Molvenar";
  link.ProgramFile = installFolder + platform::release::kProgramFileName;
  std::string desktop = key.ReadText(L"Desktop");
  // An empty value would make "\Molvenar.lnk", the root of whatever drive is
  // current; the shell's own answer is the desktop the user sees.
  if (desktop.empty()) {
    desktop = shellDesktop();
    if (desktop.empty())
      return {false, "neither the registry nor the shell names a desktop folder"};
    if (!platform::IsFolder(desktop))
      return {false, "the shell's desktop folder " + desktop + " does not exist"};
  }
  link.LinkFile = WithTrailingBackslash(desktop) + "Molvenar.lnk";
  link.Write();
  return {true, std::string()};
}

}  // namespace shortcut
