#pragma once
// The rights on a folder that every user of the PC starts a program from,
// and on the private folders a run of Setup keeps its own copies in.
//
// Rights are never set by name on a folder that exists: a name may lead
// through a junction or a symbolic link that a user planted, and the rights
// would land on its target. A folder is made with its rights in the one
// call that makes it, or its rights are set through a handle opened without
// following reparse points.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The rights of a program folder, in the security descriptor definition
// language: owner Administrators; Administrators and the system account
// full control, Users read and run; nothing inherited from the folder
// above (protected), each entry handed down to everything below. No
// standard user can then replace a program that others start.
extern const char kProgramFolderRights[];

// Makes folder (its parent must be there) with the rights `sddl` describes,
// in the one call. True when made; false when something of that name is
// there already, which is left as it was. Raises SetupError for any other
// failure, with the system's reason.
bool MakeFolderWithRights(const std::string& folder, const std::string& sddl);

// What TakeOverProgramFolder did.
struct TakeOver {
  // The first junction, symbolic link or other reparse point found at or
  // below the folder: nothing below it was looked at or changed.
  std::optional<std::string> reparsePoint;
  size_t changed = 0;  // files and folders given the rights
  // Files left as they were because they have other names too (hard
  // links), perhaps outside the folder: their rights are not only this
  // folder's to set.
  std::vector<std::string> otherNames;
  // The folder's owner and access list read back through the handle they
  // were set through, in the descriptor language (Wine makes it up from
  // the folder's mode).
  std::string readBack;
};

// An existing program folder made the program folder again: Administrators
// its owner and kProgramFolderRights its rights, and every file and folder
// below it owned by Administrators with only the rights handed down from
// it, except the folder `leftAlone` (empty: none) and what lies below it.
// The tree is first looked over, and nothing is changed when a reparse
// point lies in it; then each folder is taken over before what lies in it
// is opened, each entry opened relative to its folder's handle without
// following a reparse point, so nothing a user plants meanwhile leads the
// walk out of the tree. Raises SetupError when an entry cannot be opened
// or given its rights. Needs administrator's rights (the privileges to
// take ownership and restore files are enabled here).
TakeOver TakeOverProgramFolder(const std::string& folder, const std::string& leftAlone);

// Rights given, and as read back (platform/win/owner_and_dacl.h; Wine
// makes what it reads back up from the file's mode), in the descriptor
// language.
struct RightsGiven {
  std::string set;
  std::string readBack;
};

// Users' right to change (read, write, create and delete) what lies in
// folder, handed down, beside the rights a program folder above hands
// down: the folder is made with them when missing (owner Administrators),
// else they are set through a handle opened without following a reparse
// point. A folder that is a reparse point is refused. Raises SetupError.
RightsGiven LetUsersChange(const std::string& folder);

// A new folder in parent with a name no other account can foresee
// (prefix and random hexadecimal digits), made with rights for this
// process's account and the administrators only, refused by the system if
// the name exists (then another name is tried, a few times). Gives the
// folder with a closing backslash. Raises SetupError.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);

}  // namespace platform
