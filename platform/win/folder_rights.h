#pragma once
// The rights on a folder that every user of the PC starts a program from.
#include <string>

namespace platform {

// The rights of a program folder: administrators and the system account
// full control, users read and run; nothing inherited from the folder
// above, and each entry handed down to everything below. No standard user
// can then replace a program that others, administrators included, start.
// Gives the access list set, in the security descriptor definition
// language ("D:P(A;OICI;FA;;;BA)..."), for the log: not every system keeps
// a folder's list to be read back (Wine makes one up from the file's mode).
// Raises SetupError with the system's reason.
std::string SetProgramFolderRights(const std::string& folder);

// Adds users' right to change (read, write, create and delete) what lies
// below folder, handed down; the rights it had stay. Gives the access list
// set, as above. Raises SetupError.
std::string LetUsersChange(const std::string& folder);

}  // namespace platform
