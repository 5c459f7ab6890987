#pragma once
// The install record: what this setup has installed in an install folder,
// kept in a folder of its own inside it,
//
//   <install folder>\SETUP-RECORD\record.txt
//
// written after every successful program step (and data step), through the
// step's journal. It is the one place the release check reads the release
// installed, the next run finds the data sets whose journals it must look
// at, and a removal learns which files are the program's.
//
// Plain UTF-8 text, one item a line:
//
//   molvenar-setup-record 1
//   release <A.B.C.D or ->              the program's release, - for none known
//   archive <name> <release or -> <SHA-256>   each archive last installed
//   data <folder>                        a data set folder the steps wrote, full path
//   file <path>                          a file the program step placed, relative
//                                        to the install folder, '/' between parts
//
// Files and data folders add up over upgrades: an archive never removes a
// file, so the program's files are all that any release placed. An install
// made before the record existed has none: no release known.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zipformat/release_version.h"

namespace transfer {
class StepJournal;
}

namespace app {

constexpr const char* kRecordFolderName = "SETUP-RECORD";
constexpr const char* kRecordFileName = "record.txt";
constexpr const char* kDataChoiceFileName = "data-choice.txt";

struct ArchiveRecord {
  std::optional<zipformat::ReleaseVersion> release;
  std::string sha256;
};

struct InstallRecord {
  std::optional<zipformat::ReleaseVersion> release;
  std::map<std::string, ArchiveRecord> archives;  // by published name
  std::set<std::string> dataFolders;
  std::set<std::string> files;

  // The text of record.txt.
  std::string Text() const;
  // Nothing when text is not a record this setup can read.
  static std::optional<InstallRecord> Parse(std::string_view text);
  // The folders of the text's data lines, each line read on its own: a
  // line this setup cannot read (an older or newer setup's, a damaged one)
  // costs only itself. Nothing when the first line is not the header.
  static std::vector<std::string> DataLines(std::string_view text);
};

// The install folder on a drive ("C:\\MOLVENAR\\" for 'C').
std::string InstallFolderOn(char drive);

// <installFolder>SETUP-RECORD and its record.txt; installFolder ends with a
// backslash.
std::string RecordFolder(const std::string& installFolder);
std::string RecordPath(const std::string& installFolder);

// The record in installFolder: nothing when there is none; `unreadable`
// set when there is a file that is not a record (counted as none).
std::optional<InstallRecord> ReadInstallRecord(const std::string& installFolder,
                                               bool* unreadable = nullptr);

// The data set folders the record in installFolder names, for the search
// for leftover journals at the start of a run, which must not miss a data
// set's journal because some other line of the record is damaged.
std::vector<std::string> ReadRecordedDataFolders(const std::string& installFolder);

// Writes record as installFolder's record, whole or not at all (a new copy
// renamed over the old); with a journal, each change recorded there first.
// Throws SetupError.
void WriteInstallRecord(const std::string& installFolder, const InstallRecord& record,
                        transfer::StepJournal* journal);

// What the data page chose the last time the data step ended well, kept
// beside the record so that a silent run given no data options goes on
// with the same data set:
//
//   <install folder>\SETUP-RECORD\data-choice.txt
//
//   molvenar-setup-data-choice 1
//   new <data set folder>           a new data set was unpacked there
//   existing <data set folder>      the data set there was used as it was
//
// A file of its own, not a line of record.txt: older Setup.exe files, and
// the uninstaller copies they left, read record.txt and take a record with
// a line they do not know for no record at all.
struct DataChoiceRecord {
  bool newDataSet = false;
  std::string dataSet;  // full path, ends with a backslash

  std::string Text() const;
  static std::optional<DataChoiceRecord> Parse(std::string_view text);
};

std::string DataChoicePath(const std::string& installFolder);
// Nothing when there is none, or it cannot be read.
std::optional<DataChoiceRecord> ReadDataChoice(const std::string& installFolder);
// Whole or not at all, as the record. Throws SetupError.
void WriteDataChoice(const std::string& installFolder, const DataChoiceRecord& choice);

}  // namespace app
