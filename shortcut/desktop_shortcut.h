#pragma once
// Puts the installed order program's shortcut, "Molvenar.lnk", on the
// current user's desktop, or on the common desktop every user sees.
#include <functional>
#include <string>

#include "shortcut/shell_link.h"

namespace shortcut {

// The desktop folder as the shell reports it, or "" when it cannot say.
std::string ShellDesktopFolder();
// The common desktop, shown to every user, as the shell reports it, or ""
// when it cannot say.
std::string CommonDesktopFolder();

// The shortcut's file in a desktop folder.
std::string ShortcutFileIn(const std::string& desktopFolder);

// The folder CreateDesktopShortcut writes into: what the per-user "Shell
// Folders" key names, else the shell's desktop folder (shellDesktop). ""
// with the reason in whyNot when there is none; raises as
// CreateDesktopShortcut does for a value that cannot be read.
std::string UserDesktopFolder(const std::function<std::string()>& shellDesktop,
                              std::string& whyNot);

struct DesktopShortcutResult {
  bool written = false;
  // Why nothing was written, for the log: no desktop folder was found.
  std::string whyNot;
};

// Fills link (Description, ProgramFile, LinkFile; the rest keep their values)
// and writes it into the desktop folder that the per-user "Shell Folders" key
// names, or the shell's desktop folder (shellDesktop) when the key names
// none. installFolder is UTF-8 and ends with a backslash. Writes nothing,
// and says why in the result, when the key cannot be opened, or when neither
// names a folder, or the shell's folder does not exist. Raises SetupError
// when "Desktop" is not a text value or cannot be read, and passes on the
// errors of TShellLink::Write.
DesktopShortcutResult CreateDesktopShortcut(
    TShellLink& link, const std::string& installFolder,
    const std::function<std::string()>& shellDesktop = ShellDesktopFolder);

// The same on the common desktop (commonDesktop): nothing written, with the
// reason, when it names none or that folder does not exist.
DesktopShortcutResult CreateCommonDesktopShortcut(
    TShellLink& link, const std::string& installFolder,
    const std::function<std::string()>& commonDesktop = CommonDesktopFolder);

}  // namespace shortcut
