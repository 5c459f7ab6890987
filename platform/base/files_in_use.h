#pragma once
// Which files below a folder another program holds, so that a step can ask
// for that program to be closed before it replaces anything there. The
// system's Restart Manager names the programs; where it is missing or names
// none, each file is probed the way its replacement would open it. Windows
// only. Paths are UTF-8.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// How often the search calls its `passing` callback: once per this many
// files met, so a very large tree keeps the caller's window answering.
constexpr int kInUsePassEvery = 256;

struct InUseSearch {
  // Full paths (or relative to the current directory), any case: folders
  // not looked into, files not counted (a file held is also left out when
  // it is one of these under another name).
  std::vector<std::string> skippedFolders;
  std::vector<std::string> skippedFiles;
  // Called every kInUsePassEvery files while the tree is walked and probed;
  // a window's thread passes its messages there. May be empty.
  std::function<void()> passing;
};

// Which part found what was found.
enum class InUseFinder { kNone, kRestartManager, kProbe };

struct FilesInUse {
  // The holders' names as the Restart Manager gives them, this process
  // left out; each once.
  std::vector<std::string> programs;
  // Full paths of the files the probe found held; filled only when no
  // holder was named.
  std::vector<std::string> files;
  InUseFinder foundBy = InUseFinder::kNone;

  bool Any() const { return !programs.empty() || !files.empty(); }
};

// The files below folder that another program holds. A folder that does
// not exist holds nothing.
FilesInUse FindFilesInUse(const std::string& folder, const InUseSearch& search);

// Every file below folder as the search walks it (the skipped folders and
// files left out, linked folders not followed), as full paths.
std::vector<std::string> FilesBelow(const std::string& folder, const InUseSearch& search);

// The probe of one file: true when it cannot be opened for writing and
// deleting with no sharing because another opener or a running program's
// image holds it. A missing file, a read-only file nobody holds and a file
// refused for its rights are not in use (the replacement clears the
// read-only mark and reports a refusal itself).
bool IsFileInUse(const std::string& path);

}  // namespace platform
