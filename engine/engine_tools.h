#pragma once
// What the engine tells tools (setuptool) about the way it writes, beside
// its binary interface engine/engine_abi.h, which does the writing. These
// two headers are all a tool may see of the engine: the rest is its own to
// change. Keep this one as small and as stable as that interface: a
// question a tool asks and the engine's answer, nothing of how it finds it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where the engine writes the entry stored as `name` when it keeps folder
// names (DZ_OPT_DIR_NAMES): the folders below the base folder and, for a
// file, its name last; a folder entry may give none (the base folder
// itself). Nothing when the engine refuses the name (DZ_E_UNSAFE_NAME) and
// writes nothing for it.
std::optional<std::vector<std::string>> WrittenPath(std::string_view name);

// The name of the copy the engine writes beside a file called fileName
// before it takes the file's place, when nothing of that name is there
// yet; empty when the name is too short for one.
std::string ScratchName(std::string_view fileName);

}  // namespace engine
