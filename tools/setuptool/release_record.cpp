/*
 * Writes a release record as lines of "key: value" text and reads it back. Parsing splits each
 * line at its first ": ", lets the key choose the field and the check for its value, and stops at
 * the first line that does not fit; once all lines are read, it requires every known archive to be
 * present. Reading from a file runs the same parser and puts the path in front of its message.
 */
#include "tools/setuptool/release_record.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/error.h"

using platform::SetupError;

namespace tools {

namespace {

constexpr char kHeading[] = "# setuptool release";

// The limit of 19 digits keeps the later stoull in range: 9999999999999999999 is below the 64-bit
// maximum 18446744073709551615, while a number of 20 digits may not be.
bool IsDecimal(const std::string& text) {
  if (text.empty() || text.size() > 19) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsLowerHex(const std::string& text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsArchiveName(const std::string& name) {
  for (const std::string& known : kReleaseArchives)
    if (name == known) return true;
  return false;
}

// "size=N entries=N sha256=HEX", each once, in that order.
bool ParseArchiveFields(const std::string& fields, ArchiveRecord& record) {
  std::istringstream in(fields);
  std::string size, entries, sha256, extra;
  // Three words must be there and a fourth must not: reading into extra has to fail.
  if (!(in >> size >> entries >> sha256) || (in >> extra)) return false;
  // A field without the expected prefix becomes an empty string, which the checks below refuse. So
  // "entries=12 size=12345 ..." fails, as its first word does not start with "size=".
  const auto value = [](const std::string& field, const std::string& key) {
    return field.compare(0, key.size(), key) == 0 ? field.substr(key.size()) : std::string();
  };
  const std::string sizeText = value(size, "size=");
  const std::string entriesText = value(entries, "entries=");
  record.sha256 = value(sha256, "sha256=");
  if (!IsDecimal(sizeText) || !IsDecimal(entriesText) || !IsLowerHex(record.sha256, 64))
    return false;
  record.size = std::stoull(sizeText);
  record.entries = std::stoull(entriesText);
  return true;
}

}  // namespace

// The pointer leads into the archives vector, so it is valid only until that vector changes or the
// record is gone.
const ArchiveRecord* ReleaseRecord::Find(const std::string& name) const {
  for (const ArchiveRecord& archive : archives)
    if (archive.name == name) return &archive;
  return nullptr;
}

std::string FormatReleaseRecord(const ReleaseRecord& record) {
  std::string text = std::string(kHeading) + "\n";
  text += "date: " + record.date + "\n";
  text += "key: " + record.keyId + "\n";
  // The line is left out when there is no version, and the parser accepts its absence.
  if (record.version) text += "version: " + record.version->Text() + "\n";
  for (const ArchiveRecord& a : record.archives)
    text += a.name + ": size=" + std::to_string(a.size) + " entries=" + std::to_string(a.entries) +
            " sha256=" + a.sha256 + "\n";
  return text;
}

ReleaseRecord ParseReleaseRecord(const std::string& text) {
  ReleaseRecord record;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // getline splits at the newline only, so a CR LF file leaves the "\r" on the line; a key of 16
    // digits would then count 17 and be refused.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(": ");
    const std::string key = colon == std::string::npos ? line : line.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : line.substr(colon + 2);
    ArchiveRecord archive;
    archive.name = key;
    // A line without ": " starts out as unfit, so it passes every branch below and ends in the
    // last one.
    bool fits = colon != std::string::npos;
    // Each branch also asks that its field is not filled yet, so a key whose value is already
    // stored falls through to the refusal.
    if (fits && key == "date" && record.date.empty()) {
      record.date = rest;
    } else if (fits && key == "key" && record.keyId.empty()) {
      record.keyId = rest;
      fits = IsLowerHex(rest, 16);
    } else if (fits && key == "version" && !record.version) {
      record.version = zipformat::ReleaseVersion::Parse(rest);
      fits = record.version.has_value();
    } else if (fits && IsArchiveName(key) && !record.Find(key)) {
      fits = ParseArchiveFields(rest, archive);
      // The archive is added even if its fields did not parse; the throw below then discards the
      // whole record.
      record.archives.push_back(archive);
    } else {
      fits = false;
    }
    if (!fits)
      throw SetupError("line " + std::to_string(number) + " is not a release.txt line: " + line);
  }
  for (const std::string& name : kReleaseArchives)
    if (!record.Find(name)) throw SetupError("it names no " + name);
  return record;
}

ReleaseRecord ReadReleaseRecordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SetupError("cannot read " + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw SetupError("cannot read " + path);
  try {
    return ParseReleaseRecord(text);
  } catch (const SetupError& e) {
    // The parser knows only line numbers, so the path is added here, where it is known.
    throw SetupError(path + ": " + e.what());
  }
}

std::string UtcNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // The text takes 20 characters and a terminator, which fits in 32.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace tools
