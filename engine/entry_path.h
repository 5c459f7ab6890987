#pragma once
// Where an entry may be written: its stored name split into folder names
// and a file name below the base folder. Anything that could land outside
// the base folder, or on a device instead of a file, is refused.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Returns the parts of name ("/" and "\" both separate them; empty and "."
// parts are dropped). For a folder entry (name ending in a separator) all
// parts are folders, and there may be none: the base folder itself.
// Throws EngineError(DZ_E_UNSAFE_NAME) for an absolute name, a drive letter,
// a UNC name, a ".." part, a device name, or a character that Windows
// gives a meaning in paths.
std::vector<std::string> EntryPathParts(std::string_view name);

// Whether one name part could be written as it stands: nothing in it that
// EntryPathParts would refuse.
bool IsSafeNamePart(std::string_view part);

// The n-th name, from 0, for the copy of a file written beside it before it
// takes the file's place: a mark ("~", "_" or "-" and a counter) in place
// of its first characters, never longer than name. Empty when name is
// shorter than the mark.
std::string TempName(std::string_view name, int n);

}  // namespace engine
