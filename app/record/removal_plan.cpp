/*
 * Sorts the record's file lines by working on their text alone. Each line goes through
 * RecordedFileBelow, and the path that comes back is tested against the data set folders; it is
 * then refused, kept or listed for removal. Only a listed file adds the folders above it, which
 * are ordered at the end so that a folder comes after those inside it. The path comparisons share
 * one folding, of ASCII letters and both separators.
 */
#include "app/record/removal_plan.h"

#include <algorithm>
#include <set>

#include "platform/base/change_journal.h"

namespace app {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Folded(x) == Folded(y) || (IsSeparator(x) && IsSeparator(y));
         });
}

// A part of a path that names one file or folder of its own.
bool IsPlainPart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  if (part.back() == '.' || part.back() == ' ') return false;
  for (char c : part) {
    // Bytes of UTF-8 letters are negative where char is signed and would count as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return false;
  }
  return true;
}

size_t Depth(const std::string& folder) {
  return static_cast<size_t>(std::count(folder.begin(), folder.end(), '\\'));
}

}  // namespace

std::optional<std::string> RecordedFileBelow(std::string_view recorded) {
  std::string relative;
  size_t parts = 0;
  while (true) {
    const size_t end = std::min(recorded.find_first_of("/\\"), recorded.size());
    const std::string_view part = recorded.substr(0, end);
    // Refuses an empty path at once, and "bin/" at its second part, which is empty.
    if (!IsPlainPart(part)) return std::nullopt;
    // Only the first part is tested, so a folder of that name deeper down is allowed.
    if (parts == 0 && (SameName(part, kRecordFolderName) ||
                       SameName(part, platform::kJournalFolderName)))
      return std::nullopt;
    if (parts++ > 0) relative += '\\';
    relative += part;
    if (end == recorded.size()) return relative;
    recorded.remove_prefix(end + 1);
  }
}

bool IsAtOrBelow(std::string_view path, std::string_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  if (path.size() < folder.size() || !SameName(path.substr(0, folder.size()), folder))
    return false;
  // The next character must be a separator: "C:\DATA2" begins with "C:\DATA" but is not below it.
  return path.size() == folder.size() || IsSeparator(path[folder.size()]);
}

std::string FoldedPath(std::string_view path) {
  std::string folded(path);
  for (char& c : folded) c = IsSeparator(c) ? '\\' : Folded(c);
  return folded;
}

RemovalPlan PlanRemoval(const std::string& installFolder, const InstallRecord& record) {
  RemovalPlan plan;
  const auto nearDataSet = [&record](const std::string& path) {
    for (const std::string& data : record.dataFolders)
      if (IsAtOrBelow(path, data) || IsAtOrBelow(data, path)) return true;
    return false;
  };
  std::set<std::string> folders;
  for (const std::string& recorded : record.files) {
    const std::optional<std::string> relative = RecordedFileBelow(recorded);
    if (!relative) {
      plan.refused.push_back(recorded);
      continue;
    }
    const std::string file = installFolder + *relative;
    bool inDataSet = false;
    for (const std::string& data : record.dataFolders) inDataSet = inDataSet || IsAtOrBelow(file, data);
    if (inDataSet) {
      plan.inDataSet.push_back(file);
      continue;
    }
    plan.files.push_back(file);
    // For "bin\x\a.dll" this adds "bin\x" and then "bin"; the test at > 0 keeps at - 1 from
    // wrapping round.
    for (size_t at = relative->rfind('\\'); at != std::string::npos && at > 0;
         at = relative->rfind('\\', at - 1))
      folders.insert(installFolder + relative->substr(0, at));
  }
  std::vector<std::string> ordered;
  for (const std::string& folder : folders)
    if (!nearDataSet(folder)) ordered.push_back(folder);
  // These paths all start with installFolder and have no closing backslash, so more backslashes
  // means deeper.
  std::stable_sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
    return Depth(a) > Depth(b);
  });
  plan.folders = std::move(ordered);
  // The install folder can only end empty once the record's folder is gone, so it comes last.
  plan.folders.push_back(RecordFolder(installFolder));
  if (!nearDataSet(installFolder)) plan.folders.push_back(installFolder);
  return plan;
}

}  // namespace app
