/*
 * Fills a TShellLink and writes it onto the current user's desktop or the common one. Both Create
 * functions describe the link, look for a folder and leave the rest to WriteInto, which writes
 * only when a folder was found. A missing folder travels as an empty text with its reason in
 * whyNot and ends up in the result, while errors raised by the registry read or the write pass
 * through uncaught.
 */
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

std::string ShellFolder(int csidl) {
  // SHGetFolderPathW is not told the buffer's length; it expects room for MAX_PATH characters.
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return Narrow(path);
}

// The shell's answer, when it names a folder that is there; else "" and
// why not: `none` when it names none.
std::string ExistingShellFolder(const std::function<std::string()>& shellFolder,
                                const char* whose, const char* none, std::string& whyNot) {
  const std::string folder = shellFolder();
  if (folder.empty()) {
    whyNot = none;
    return {};
  }
  if (!platform::IsFolder(folder)) {
    // With whose as "common desktop" this reads "the shell's common desktop folder C:\X does not
    // exist".
    whyNot = std::string("the shell's ") + whose + " folder " + folder + " does not exist";
    return {};
  }
  return folder;
}

// What the link says, filled in before its folder is looked for.
void Describe(TShellLink& link, const std::string& installFolder) {
  // These two fields change even when no folder turns up and nothing is written.
  link.Description = "Molvenar";
  link.ProgramFile = installFolder + platform::release::kProgramFileName;
}

DesktopShortcutResult WriteInto(TShellLink& link, const std::string& desktop,
                                const std::string& whyNot) {
  if (desktop.empty()) return {false, whyNot};
  link.LinkFile = ShortcutFileIn(desktop);
  link.Write();
  return {true, std::string()};
}

}  // namespace

std::string ShellDesktopFolder() { return ShellFolder(CSIDL_DESKTOPDIRECTORY); }

std::string CommonDesktopFolder() { return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY); }

std::string ShortcutFileIn(const std::string& desktopFolder) {
  return WithTrailingBackslash(desktopFolder) + "Molvenar.lnk";
}

std::string UserDesktopFolder(const std::function<std::string()>& shellDesktop,
                              std::string& whyNot) {
  // A missing key is created, so it reads as an empty "Desktop" below and the shell is asked,
  // instead of ending in the failure branch.
  RegistryKey key(HKEY_CURRENT_USER, kShellFoldersKey);
  if (!key.IsOpen()) {
    whyNot = "the Shell Folders key cannot be opened";
    return {};
  }
  const std::string desktop = key.ReadText(L"Desktop");
  // The registry's folder is returned without a check that it exists; only the shell's answer gets
  // one.
  if (!desktop.empty()) return desktop;
  // An empty value would make "\Molvenar.lnk", the root of whatever drive is
  // current; the shell's own answer is the desktop the user sees.
  return ExistingShellFolder(shellDesktop, "desktop",
                             "neither the registry nor the shell names a desktop folder", whyNot);
}

DesktopShortcutResult CreateDesktopShortcut(TShellLink& link, const std::string& installFolder,
                                            const std::function<std::string()>& shellDesktop) {
  Describe(link, installFolder);
  std::string whyNot;
  const std::string desktop = UserDesktopFolder(shellDesktop, whyNot);
  return WriteInto(link, desktop, whyNot);
}

DesktopShortcutResult CreateCommonDesktopShortcut(
    TShellLink& link, const std::string& installFolder,
    const std::function<std::string()>& commonDesktop) {
  Describe(link, installFolder);
  std::string whyNot;
  // The registry is not consulted here, so whyNot can only name the shell's two reasons: no folder
  // named, or one that is not there.
  const std::string desktop = ExistingShellFolder(commonDesktop, "common desktop",
                                                    "the shell names no common desktop", whyNot);
  return WriteInto(link, desktop, whyNot);
}

}  // namespace shortcut
