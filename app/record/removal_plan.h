#pragma once
// What a removal of the program may touch, worked out from the install
// record alone: which of its `file` lines name a file inside the install
// folder, and which folders those files may leave empty. Nothing here looks
// at the disk; the removal (uninstall.cpp) does, and removes a folder only
// when the system finds it empty.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/record/install_record.h"

namespace app {

// A `file` line's path as a relative Windows path ('\' between its parts)
// when it names a file inside the install folder: nothing for a path that
// is empty, absolute ("/x", "\\server\x"), has a drive or any colon (also a
// stream, "x:y"), a part that is empty, "." or "..", a part the system
// would trim (a closing dot or blank), a character no file name holds, or
// lies in the folders Setup keeps for itself (SETUP-RECORD, SETUP-JOURNAL).
std::optional<std::string> RecordedFileBelow(std::string_view recorded);

// Whether path is folder or lies below it: compared part by part, case
// folded for ASCII as the file system does; folder may end with '\'.
bool IsAtOrBelow(std::string_view path, std::string_view folder);

// path as IsAtOrBelow compares it, for sets of paths: ASCII upper case,
// '\' between its parts.
std::string FoldedPath(std::string_view path);

struct RemovalPlan {
  // Full paths of the listed files to remove, in the record's order.
  std::vector<std::string> files;
  // Lines refused, as recorded: nothing is removed for them.
  std::vector<std::string> refused;
  // Listed files inside a data set folder: the data set is never removed.
  std::vector<std::string> inDataSet;
  // The folders that may end empty, each once, deepest first: those that
  // held a listed file and the folders between them and the install folder,
  // then the record's folder, then the install folder itself (with its
  // closing backslash). No data set folder, nor a folder below or above one.
  std::vector<std::string> folders;
};

// installFolder is a full path ending with a backslash.
RemovalPlan PlanRemoval(const std::string& installFolder, const InstallRecord& record);

}  // namespace app
