/*
 * Reads the expectations out of case files, one ServerCase for each file. ReadServerCase and
 * ReadServerCases choose the paths; ReadFile goes through the lines, with Split cutting out key
 * and value, Unescape decoding the value and Fill expanding repeated bytes. A marked line that
 * cannot be understood goes into faults and reading continues, while lines without a marker are
 * passed over. The download results are settled after the last line, since they fall back on those
 * of the single fetch.
 */
#include "tests/support/server_case.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace tests {

namespace {

namespace fs = std::filesystem;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The case files' escapes; false on one the server would refuse too.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        // Both digits must lie inside the text: \x4 at the very end is refused, while \x41 gives 4
        // * 16 + 1 = 65.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// "COUNT TEXT": COUNT bytes of TEXT repeated; false without a TEXT.
bool Fill(const std::string& value, std::string& out) {
  const size_t space = value.find(' ');
  const size_t count = std::strtoul(value.c_str(), nullptr, 10);
  const std::string unit = space == std::string::npos ? "" : value.substr(space + 1);
  if (unit.empty()) return false;
  // Grows by whole units and is then cut: "5 ab" grows to "ababab" and adds "ababa".
  std::string fill;
  while (fill.size() < count) fill += unit;
  out += fill.substr(0, count);
  return true;
}

// Splits "#: GROUP KEY VALUE" after its marker into key and unescaped value.
bool Split(const std::string& rest, std::string& key, std::string& value) {
  // A key without a value, such as stored-varies, has no blank: substr then takes the whole rest,
  // and the value is empty.
  const size_t blank = rest.find(' ');
  key = rest.substr(0, blank);
  return Unescape(blank == std::string::npos ? "" : rest.substr(blank + 1), value);
}

ServerCase ReadFile(const fs::path& file) {
  ServerCase c;
  c.name = file.stem().string();
  std::ifstream in(file, std::ios::binary);
  // The loop below then ends at once, so the case keeps its default fields and carries this fault.
  if (!in) c.faults.push_back("cannot read " + file.string());
  const std::string expect = "#: expect ";
  const std::string download = "#: download ";
  std::optional<std::string> downloadError, downloadStored;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string key, value;
    if (line.compare(0, expect.size(), expect) == 0) {
      if (!Split(line.substr(expect.size()), key, value)) {
        c.faults.push_back(line);
      } else if (key == "code") {
        c.code = std::atoi(value.c_str());
        // Turning the number back into text catches what atoi lets by: "20x" becomes 20 and an
        // empty value 0, and neither matches its text.
        c.hasCode = value == std::to_string(c.code);
        if (!c.hasCode) c.faults.push_back(line);
      } else if (key == "error") {
        c.error = value;
      } else if (key == "stored") {
        c.stored += value;
      } else if (key == "stored-fill") {
        if (!Fill(value, c.stored)) c.faults.push_back(line);
      } else if (key == "stored-varies") {
        c.storedVaries = true;
      } else if (key == "events") {
        c.events = value;
        c.hasEvents = true;
      } else {
        c.faults.push_back(line);
      }
    } else if (line.compare(0, download.size(), download) == 0) {
      if (!Split(line.substr(download.size()), key, value)) {
        c.faults.push_back(line);
      } else if (key == "error" && !value.empty() && !downloadError) {
        downloadError = value;
      } else if (key == "succeeds" && value.empty() && !downloadError) {
        // Set but empty means success, whereas nullopt means that no line has spoken yet. A second
        // error or succeeds line finds it set and ends up in faults.
        downloadError = "";
      } else if (key == "stored") {
        downloadStored = downloadStored.value_or("") + value;
      } else if (key == "stored-fill") {
        // Works on a copy, so that a bad line leaves downloadStored as it was; if still unset, it
        // takes the fetch's bytes below.
        std::string filled = downloadStored.value_or("");
        if (Fill(value, filled))
          downloadStored = filled;
        else
          c.faults.push_back(line);
      } else {
        c.faults.push_back(line);
      }
    }
  }
  c.downloadError = downloadError.value_or(c.error);
  c.downloadStored = downloadStored.value_or(c.stored);
  // Once a download line gives its own bytes, the fetch's varying amount no longer applies.
  c.downloadStoredVaries = !downloadStored && c.storedVaries;
  return c;
}

}  // namespace

std::string ServerCasesFolder() { return SERVER_CASES_DIR; }

ServerCase ReadServerCase(const std::string& name) {
  return ReadFile(fs::u8path(ServerCasesFolder()) / (name + ".case"));
}

std::vector<ServerCase> ReadServerCases() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::u8path(ServerCasesFolder())))
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  // The directory iterator promises no order.
  std::sort(files.begin(), files.end());
  std::vector<ServerCase> cases;
  for (const auto& file : files) cases.push_back(ReadFile(file));
  return cases;
}

}  // namespace tests
