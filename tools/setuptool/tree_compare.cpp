/*
 * Compares two folders through their WalkFolder listings. The names of both are merged into one
 * sorted map, presence and kind are settled from the listings, and contents are read only for
 * regular files found on both sides. An error raised by either walk passes on to the caller.
 */
#include "tools/setuptool/tree_compare.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "tools/setuptool/folder_walk.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

using Kind = FolderItem::Kind;

// Relative name -> kind, as packing sees the folder.
std::map<std::string, Kind> Listing(const std::string& root) {
  std::map<std::string, Kind> listing;
  for (const FolderItem& item : WalkFolder(root)) listing[item.name] = item.kind;
  return listing;
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec1, ec2;
  // Files of different length are told apart without reading them; a size that cannot be read
  // counts as a difference.
  if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2) return false;
  std::ifstream in1(a, std::ios::binary), in2(b, std::ios::binary);
  if (!in1 || !in2) return false;
  std::vector<char> buf1(1 << 16), buf2(1 << 16);
  for (;;) {
    in1.read(buf1.data(), buf1.size());
    in2.read(buf2.data(), buf2.size());
    const std::streamsize n1 = in1.gcount(), n2 = in2.gcount();
    if (n1 != n2 || !std::equal(buf1.begin(), buf1.begin() + n1, buf2.begin())) return false;
    // A short read means the end or an error. 70000 bytes take a read of 65536 and one of 4464;
    // exactly 65536 bytes take a second, empty read.
    if (n1 < static_cast<std::streamsize>(buf1.size())) return !in1.bad() && !in2.bad();
  }
}

}  // namespace

std::optional<std::string> FirstDifference(const std::string& source, const std::string& copy) {
  const std::map<std::string, Kind> original = Listing(source);
  const std::map<std::string, Kind> unpacked = Listing(copy);
  // Both listings in one name order, so the first difference is reported.
  std::map<std::string, int> names;
  // Bit 1 marks the source and bit 2 the copy, so 3 means the name is in both.
  for (const auto& [name, kind] : original) names[name] |= 1;
  for (const auto& [name, kind] : unpacked) names[name] |= 2;
  for (const auto& [name, where] : names) {
    if (where == 2) return name + " is not in the source folder";
    const Kind kind = original.at(name);
    // This comes before the test for a missing name, so a source entry such as a socket is
    // reported for its kind even when the copy lacks it.
    if (kind == Kind::kOther) return name + " is not a regular file";
    if (where == 1) return name + " is missing";
    if (unpacked.at(name) != kind) return name + " differs";
    if (kind == Kind::kFile && !SameBytes(fs::path(source) / name, fs::path(copy) / name))
      return name + " differs";
  }
  return std::nullopt;
}

}  // namespace tools
