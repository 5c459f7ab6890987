/*
 * Answers questions about an archive from its directory alone, without unpacking it. Each call
 * that takes a path opens the file anew and throws if no end record is found. The entries read can
 * then be searched for a file or measured for the longest name, both on the path parts
 * engine::WrittenPath gives.
 */
#include "tools/setuptool/archive_layout.h"

#include <optional>

#include "engine/engine_tools.h"
#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "zipformat/byte_source.h"
#include "zipformat/zip_release.h"

using platform::SetupError;

namespace tools {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded; other letters, such as accented ones, must match byte for byte.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

std::vector<zipformat::ZipEntry> ReadArchiveEntries(const std::string& path) {
  zipformat::InputFile file(path);
  const std::optional<zipformat::EndRecord> end = zipformat::FindEndRecord(file);
  if (!end) throw SetupError("not a ZIP archive");
  return zipformat::ReadCentralDirectory(file, *end);
}

std::optional<zipformat::ReleaseVersion> ArchiveReleaseOf(const std::string& path) {
  zipformat::InputFile file(path);
  const std::optional<zipformat::EndRecord> end = zipformat::FindEndRecord(file);
  if (!end) throw SetupError("not a ZIP archive");
  return zipformat::ReadArchiveRelease(file, *end);
}

bool HoldsFile(const std::vector<zipformat::ZipEntry>& entries,
               const std::vector<std::string>& parts) {
  for (const zipformat::ZipEntry& entry : entries) {
    if (entry.IsFolder()) continue;
    const std::optional<std::vector<std::string>> written = engine::WrittenPath(entry.name);
    // A name without a written path is never unpacked, so it cannot count as the file.
    if (!written || written->size() != parts.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < parts.size(); ++i)
      same = SameIgnoringCase((*written)[i], parts[i]);
    if (same) return true;
  }
  return false;
}

std::string PathText(const std::vector<std::string>& parts) { return Joined(parts, '/'); }

LongestName LongestEntryName(const std::vector<zipformat::ZipEntry>& entries) {
  LongestName longest;
  for (const zipformat::ZipEntry& entry : entries) {
    const std::optional<std::vector<std::string>> written = engine::WrittenPath(entry.name);
    if (!written) continue;
    const std::string name = Joined(*written, '\\');
    // Counted after conversion, because UTF-8 bytes would overstate it: "é" is two bytes but one
    // UTF-16 unit.
    const size_t length = platform::Utf8ToUtf16(name).size();
    // Among equally long names the first stays; with no usable entry the result is length 0 and an
    // empty name.
    if (length > longest.length) longest = {length, name};
  }
  return longest;
}

}  // namespace tools
