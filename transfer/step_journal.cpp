/*
 * Announces the changes of one installation step to a change journal before they happen, so that
 * Undo can take them back or Commit can settle them. Each Will call must come before its change,
 * because the state of the disk at that moment decides what is recorded. WillUnpack feeds a whole
 * archive through the same calls and returns the files to expect.
 */
#include "transfer/step_journal.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine_tools.h"
#include "platform/base/error.h"
#include "platform/base/files.h"
#include "transfer/engine_payload.h"
#include "zipformat/zip_directory.h"

namespace transfer {

namespace {

// Stops at three characters so that a drive root keeps its separator: "C:\App\" becomes "C:\App",
// but "C:\" stays.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

StepJournal::StepJournal(const std::string& folder, bool folderMade,
                         platform::JournalOptions options)
    : folder_(WithoutTrailingSeparator(folder)) {
  // The constructor's own argument wins over a folder_made already set in options.
  options.folder_made = folderMade;
  journal_ = platform::ChangeJournal::Begin(folder_, std::move(options));
}

StepJournal::~StepJournal() = default;

void StepJournal::WillWrite(const std::string& path) {
  if (platform::IsFile(path))
    journal_->WillReplace(path);
  else
    journal_->WillAdd(path);
}

void StepJournal::WillDeployEngine(const std::string& engineFile) {
  WillWrite(engineFile);
  WillWrite(engineFile + kEngineCopySuffix);
  journal_->WrittenThrough(engineFile);
}

void StepJournal::WillMakeFolders(const std::string& path) {
  const std::string folder = WithoutTrailingSeparator(path);
  // The length test ends the climb at the journal's own folder; it compares no text, so path must
  // really lie below that folder.
  if (folder.size() <= folder_.size() || platform::IsFolder(folder)) return;
  const size_t cut = folder.find_last_of("\\/");
  // Parents are recorded before children. With folder_ "C:\App", the path "C:\App\a\b" is cut at
  // index 8, beyond length 6, so "C:\App\a" goes first; its own cut at 6 ends the recursion.
  if (cut != std::string::npos && cut > folder_.size()) WillMakeFolders(folder.substr(0, cut));
  journal_->WillCreateFolder(folder);
}

std::vector<std::string> StepJournal::WillUnpack(zipformat::ByteSource& archive,
                                                 const std::string& unpackFolder) {
  std::vector<std::string> files;
  const std::optional<zipformat::EndRecord> end = zipformat::FindEndRecord(archive);
  if (!end) return files;  // the extraction reports it, having changed nothing
  const std::string base = WithoutTrailingSeparator(unpackFolder);
  // One write of the journal for the whole archive: the engine changes
  // nothing before it returns.
  const std::vector<zipformat::ZipEntry> entries = zipformat::ReadCentralDirectory(archive, *end);
  // Copies a run cut short left where the engine writes beside a file: it
  // would write its own under another name, which no journal holds. Each
  // is kept aside and removed once the records are on the disk.
  std::vector<std::string> stale;
  journal_->Together([&] {
    for (const zipformat::ZipEntry& entry : entries) {
      const std::optional<std::vector<std::string>> parts = engine::WrittenPath(entry.name);
      // Must skip exactly the names the engine refuses, or the journal and the returned list would
      // name files that are never written.
      if (!parts || parts->empty()) continue;
      std::string folder = base;
      // The last part of a file entry is the file itself: {bin, tool.exe} gives one folder, while
      // a folder entry uses every part.
      const size_t folders = entry.IsFolder() ? parts->size() : parts->size() - 1;
      for (size_t i = 0; i < folders; ++i) folder = platform::JoinPath(folder, (*parts)[i]);
      WillMakeFolders(folder);
      if (entry.IsFolder()) continue;
      const std::string target = platform::JoinPath(folder, parts->back());
      WillWrite(target);
      files.push_back(target);
      const std::string scratch = engine::ScratchName(parts->back());
      if (!scratch.empty()) {
        const std::string beside = platform::JoinPath(folder, scratch);
        if (platform::IsFile(beside)) {
          if (journal_->WillReplace(beside).how != platform::KeptAside::How::kRecorded)
            stale.push_back(beside);
        } else if (!platform::PathExists(beside)) {
          journal_->WillAdd(beside);
        }
      }
    }
  });
  for (const std::string& path : stale)
    if (const unsigned long error = platform::RemoveFileWaiting(path, nullptr))
      throw platform::SetupError("Cannot remove " + path + ": " + platform::SystemText(error));
  return files;
}

platform::JournalReport StepJournal::Commit() { return journal_->Commit(); }

platform::JournalReport StepJournal::Undo() { return journal_->Undo(); }

}  // namespace transfer
