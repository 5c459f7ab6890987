/*
 * Turns the install record and the data choice into small line-by-line texts and back, and keeps
 * each in a file of the record folder. A read checks that the file exists, takes it whole through
 * SmallFileText and hands it to a parser; a write builds the text first and passes it to
 * WriteSmallFile. Writer and parser must change together, because the strict parsers refuse a
 * whole text for one line they do not know. DataLines reads the record leniently instead.
 */
#include "app/record/install_record.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/base/release_contract.h"
#include "transfer/step_journal.h"

namespace app {

namespace {

// Parse and DataLines compare this whole line, so with another number here every record already on
// disk reads as none.
constexpr std::string_view kHeader = "molvenar-setup-record 1";
constexpr std::string_view kChoiceHeader = "molvenar-setup-data-choice 1";

std::string ReleaseWord(const std::optional<zipformat::ReleaseVersion>& release) {
  return release ? release->Text() : "-";
}

// "-" for none; false when the word is neither.
bool ReadRelease(std::string_view word, std::optional<zipformat::ReleaseVersion>& release) {
  if (word == "-") {
    release.reset();
    return true;
  }
  release = zipformat::ReleaseVersion::Parse(word);
  return release.has_value();
}

// Cuts the first word and one blank off the front of text and leaves the rest there. From "data
// C:\My Shop\" it returns "data" and leaves "C:\My Shop\", so a path with blanks stays whole.
// Without a blank the word is all of text, which ends up empty.
std::string_view NextWord(std::string_view& text) {
  const size_t blank = std::min(text.find(' '), text.size());
  const std::string_view word = text.substr(0, blank);
  text.remove_prefix(std::min(blank + 1, text.size()));
  return word;
}

}  // namespace

// Nothing is escaped: an archive name must hold no blank, and no name or path a line break, or
// Parse reads the line differently. The map and the sets are sorted, so equal records give equal
// text.
std::string InstallRecord::Text() const {
  std::string text = std::string(kHeader) + "\n";
  text += "release " + ReleaseWord(release) + "\n";
  for (const auto& [name, archive] : archives)
    text += "archive " + name + " " + ReleaseWord(archive.release) + " " + archive.sha256 + "\n";
  for (const std::string& folder : dataFolders) text += "data " + folder + "\n";
  for (const std::string& file : files) text += "file " + file + "\n";
  return text;
}

std::optional<InstallRecord> InstallRecord::Parse(std::string_view text) {
  InstallRecord record;
  bool first = true;
  bool sawRelease = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
      continue;
    }
    const std::string_view kind = NextWord(line);
    if (kind == "release") {
      if (!ReadRelease(line, record.release)) return std::nullopt;
      sawRelease = true;
    } else if (kind == "archive") {
      const std::string name(NextWord(line));
      ArchiveRecord archive;
      if (name.empty() || !ReadRelease(NextWord(line), archive.release)) return std::nullopt;
      // The rest of the line must be exactly the hash, so a closing blank or an upper-case digit
      // refuses the whole record.
      if (line.size() != 64 || line.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
      archive.sha256 = std::string(line);
      record.archives[name] = archive;
    } else if (kind == "data" && !line.empty()) {
      record.dataFolders.insert(std::string(line));
    } else if (kind == "file" && !line.empty()) {
      record.files.insert(std::string(line));
    } else {
      // Reached by an unknown word, an empty line, and a data or file line with nothing after the
      // word.
      return std::nullopt;
    }
  }
  // first is still true for an empty text, which is what an unreadable file arrives as.
  if (first || !sawRelease) return std::nullopt;
  return record;
}

std::string InstallFolderOn(char drive) {
  return std::string(1, drive) + ":\\" + platform::release::kInstallFolderName + "\\";
}

std::string RecordFolder(const std::string& installFolder) {
  return installFolder + kRecordFolderName;
}

std::string RecordPath(const std::string& installFolder) {
  return platform::JoinPath(RecordFolder(installFolder), kRecordFileName);
}

namespace {

// A small text file of this setup's (the record, the data choice), read
// whole; empty when it cannot be read.
std::string SmallFileText(const std::string& path) {
  std::unique_ptr<platform::FileReader> file = platform::FileReader::Open(path);
  std::string text;
  // A record is small; anything past a few megabytes is not one.
  if (file && file->Size() < (16u << 20)) {
    text.resize(static_cast<size_t>(file->Size()));
    const std::optional<size_t> n = file->ReadAt(0, text.data(), text.size());
    // A short read must not pass as the file: DataLines would take folders from a part of it.
    if (!n || *n != text.size()) text.clear();
  }
  return text;
}

void WriteSmallFile(const std::string& folder, const std::string& path, const std::string& text,
                    transfer::StepJournal* journal) {
  const std::string beside = path + ".new";
  // The journal hears of all three paths before the first change, so a failure at any later point
  // leaves no change it was not told of.
  if (journal) {
    journal->WillMakeFolders(folder);
    journal->WillWrite(path);
    journal->WillWrite(beside);
  }
  if (!platform::IsFolder(folder) && !platform::MakeFolder(folder))
    throw platform::SetupError("Cannot create folder " + folder);
  platform::ReplaceWithNewCopy(path, beside, [&text, &path](platform::NewFile& file) {
    if (!file.Write(text.data(), text.size()) || !file.Flush())
      throw platform::SetupError("Cannot write " + path);
  });
}

}  // namespace

std::optional<InstallRecord> ReadInstallRecord(const std::string& installFolder, bool* unreadable) {
  if (unreadable) *unreadable = false;
  const std::string path = RecordPath(installFolder);
  if (!platform::PathExists(path)) return std::nullopt;
  // A file that exists but cannot be read gives an empty text, so it counts as unreadable and not
  // as missing.
  std::optional<InstallRecord> record = InstallRecord::Parse(SmallFileText(path));
  if (!record && unreadable) *unreadable = true;
  return record;
}

std::vector<std::string> InstallRecord::DataLines(std::string_view text) {
  std::vector<std::string> folders;
  bool first = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A line cut short may be a folder cut short: not taken.
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kHeader) return {};
      first = false;
      continue;
    }
    // Unlike Parse, this skips other kinds of line, and a folder listed twice is returned twice.
    if (NextWord(line) == "data" && !line.empty()) folders.emplace_back(line);
  }
  return folders;
}

std::vector<std::string> ReadRecordedDataFolders(const std::string& installFolder) {
  const std::string path = RecordPath(installFolder);
  if (!platform::PathExists(path)) return {};
  return InstallRecord::DataLines(SmallFileText(path));
}

void WriteInstallRecord(const std::string& installFolder, const InstallRecord& record,
                        transfer::StepJournal* journal) {
  WriteSmallFile(RecordFolder(installFolder), RecordPath(installFolder), record.Text(), journal);
}

std::string DataChoiceRecord::Text() const {
  return std::string(kChoiceHeader) + "\n" + (newDataSet ? "new " : "existing ") + dataSet + "\n";
}

std::optional<DataChoiceRecord> DataChoiceRecord::Parse(std::string_view text) {
  const size_t headerEnd = text.find('\n');
  // No CR is taken off here, so a choice saved with CR LF line ends is refused.
  if (headerEnd == std::string_view::npos || text.substr(0, headerEnd) != kChoiceHeader)
    return std::nullopt;
  text.remove_prefix(headerEnd + 1);
  const size_t end = text.find('\n');
  // The second line break must be the text's last character: a third line or a missing line end
  // refuses the choice.
  if (end == std::string_view::npos || end + 1 != text.size()) return std::nullopt;
  std::string_view line = text.substr(0, end);
  DataChoiceRecord choice;
  const std::string_view kind = NextWord(line);
  if (kind != "new" && kind != "existing") return std::nullopt;
  choice.newDataSet = kind == "new";
  // A full path of a folder: a drive's or a share's, ending with a backslash.
  if (line.size() < 3 || line.back() != '\\' || line.find('\0') != std::string_view::npos)
    return std::nullopt;
  choice.dataSet = std::string(line);
  return choice;
}

std::string DataChoicePath(const std::string& installFolder) {
  return platform::JoinPath(RecordFolder(installFolder), kDataChoiceFileName);
}

std::optional<DataChoiceRecord> ReadDataChoice(const std::string& installFolder) {
  const std::string path = DataChoicePath(installFolder);
  if (!platform::PathExists(path)) return std::nullopt;
  return DataChoiceRecord::Parse(SmallFileText(path));
}

void WriteDataChoice(const std::string& installFolder, const DataChoiceRecord& choice) {
  WriteSmallFile(RecordFolder(installFolder), DataChoicePath(installFolder), choice.Text(),
                 nullptr);
}

}  // namespace app
