#pragma once
// Whether an unpacked copy of a folder is that folder, byte for byte: the
// proof that an archive gives back what was packed into it.
#include <optional>
#include <string>

namespace tools {

// The first difference between the folder `source` and its unpacked `copy`,
// in name order, as "NAME differs", "NAME is missing", "NAME is not in the
// source folder" or "NAME is not a regular file" (which no archive holds);
// nothing when every folder and file is the same and nothing more is there.
// Both are seen as packing sees a folder (WalkFolder): a link by its own
// name, as what it leads to.
std::optional<std::string> FirstDifference(const std::string& source, const std::string& copy);

}  // namespace tools
