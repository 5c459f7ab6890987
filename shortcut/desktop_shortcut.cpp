#include "shortcut/desktop_shortcut.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/base/utf.h"
#include "shortcut/registry_key.h"

using platform::Narrow;

namespace shortcut {

namespace {

constexpr wchar_t kShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The desktop folder as the shell reports it, or "" when it cannot say.
std::string ShellDesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(
          SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return {};
  }
  return Narrow(path);
}

std::string AddTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

}  // namespace

void CreateDesktopShortcut(TShellLink& link, const std::string& installFolder) {
  RegistryKey key(HKEY_CURRENT_USER, kShellFoldersKey);
  if (!key.IsOpen()) return;
  link.Description = "Molvenar";
  link.ProgramFile = installFolder + kProgramFileName;
  std::string desktop = key.ReadText(L"Desktop");
  // An empty value would make "\Molvenar.lnk", the root of whatever drive is
  // current; the shell's own answer is the desktop the user sees.
  if (desktop.empty()) desktop = ShellDesktopFolder();
  if (desktop.empty()) return;
  link.LinkFile = AddTrailingBackslash(desktop) + "Molvenar.lnk";
  link.Write();
}

}  // namespace shortcut
