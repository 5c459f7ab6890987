#pragma once
// One installation step made all or nothing: every change the step makes
// in its folder is written down in the folder's change journal
// (platform/base/change_journal.h) before it is made, so that a step that
// fails is undone whole by itself, and a step cut short by a killed run or
// a power cut by the next run.
//
// What a step changes is known before it changes it: the engine library
// it deploys, the archive it fetches, and what the archive unpacks (its
// folders, its files, and the copy of each file the engine writes beside it
// first), read from the archive's central directory, the same names the
// engine reads.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/change_journal.h"
#include "zipformat/byte_source.h"

namespace transfer {

class StepJournal {
 public:
  // Begins the journal in folder (existing; with or without a trailing
  // backslash). folderMade: the step made the folder, and undoing removes
  // it again. Throws SetupError as ChangeJournal::Begin.
  StepJournal(const std::string& folder, bool folderMade, platform::JournalOptions options = {});
  ~StepJournal();
  StepJournal(const StepJournal&) = delete;
  StepJournal& operator=(const StepJournal&) = delete;

  // The file at path, below the folder, is about to be written: replaced
  // (its old copy kept aside) when it is there, else added.
  void WillWrite(const std::string& path);
  // The engine library at engineFile is about to be deployed: the library
  // and the copy written beside it first. Its deployment hands it to the
  // disk itself and then holds it from writers, so the commit leaves it.
  void WillDeployEngine(const std::string& engineFile);
  // The folder at path, below the folder, and those above it are about to
  // be made where they are missing.
  void WillMakeFolders(const std::string& path);
  // Everything the archive will write when unpacked into unpackFolder
  // (below or equal to the folder): its folders and files, and the copies
  // written beside them. Names the engine refuses are left out: it writes
  // nothing for them. Gives the full paths of the files it will write.
  // Throws FormatError when the directory cannot be read.
  std::vector<std::string> WillUnpack(zipformat::ByteSource& archive,
                                      const std::string& unpackFolder);

  platform::JournalReport Commit();
  platform::JournalReport Undo();

 private:
  std::string folder_;
  std::unique_ptr<platform::ChangeJournal> journal_;
};

}  // namespace transfer
