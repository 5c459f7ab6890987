#pragma once
// Puts the installed order program's shortcut, "Molvenar.lnk", on the
// current user's desktop.
#include <string>

#include "shortcut/shell_link.h"

namespace shortcut {

// The order program the shortcut starts, at the top of the install folder.
inline constexpr char kProgramFileName[] = "Molvenar.EXE";

// Fills link (Description, ProgramFile, LinkFile; the rest keep their values)
// and writes it into the desktop folder that the per-user "Shell Folders" key
// names, or the shell's desktop folder when the key names none. installFolder
// is UTF-8 and ends with a backslash. Writes nothing and says nothing when
// neither folder can be had. Raises SetupError when "Desktop" is not a text
// value or cannot be read, and passes on the errors of TShellLink::Write.
void CreateDesktopShortcut(TShellLink& link, const std::string& installFolder);

}  // namespace shortcut
