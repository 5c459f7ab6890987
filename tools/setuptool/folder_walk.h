#pragma once
// The one walk of a source folder: what `pack` packs, and what `release`
// compares the unpacked archive with. Links are followed as Info-ZIP zip
// follows them without -y: each is seen under its own name, as what it
// leads to.
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct FolderItem {
  enum class Kind { kFolder, kFile, kOther };

  std::string name;            // below the folder, "/" between folders
  std::filesystem::path path;  // the folder's path / name, links left in it
  Kind kind = Kind::kOther;    // what the path shows, links followed
};

// Everything below `folder`, each folder before what it holds and the
// entries of every folder in name order. A link to a file is a file and a
// link to a folder a folder whose contents are walked under the link's own
// name. Throws SetupError, the link named by its path (`folder` / name),
// for a link that leads nowhere, for a link to a folder it lies in (that
// folder would hold itself without end) and for links in a circle.
std::vector<FolderItem> WalkFolder(const std::string& folder);

}  // namespace tools
