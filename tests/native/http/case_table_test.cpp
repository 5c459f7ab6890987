// Every case of the scripted server against the client: each case file says
// in its "#: expect" lines what one fetch of it must end with, and this test
// fetches each once and compares.
//   #: expect code N          the status code the client reports (-1: none)
//   #: expect error TEXT      the fetch fails with this message (none: it succeeds)
//   #: expect stored TEXT     bytes given to the destination, appended in order
//   #: expect stored-fill COUNT TEXT   COUNT bytes of TEXT repeated, appended
//                             (none of either: nothing is stored)
//   #: expect stored-varies   how much arrives before the failure depends on
//                             the machine's timing: not compared
//   #: expect events TEXT     the progress events (see EventLog); an answer
//                             without end has too many to write out, and
//                             without this line they are not compared
// TEXT takes the escapes of the case files (\r \n \t \\ \xHH). A case played
// as a series answers this fetch with its first answer; the test runs under
// a server of its own, so the other tests still meet each series from its
// start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/http/http_client.h"
#include "tests/native/http/scripted_server.h"
#include "tests/native/http/test_support.h"

using platform::HttpClient;
using platform::SetupError;

namespace {

namespace fs = std::filesystem;

struct Expected {
  std::string name;
  int code = 0;
  bool hasCode = false;
  std::string error;
  std::string stored;
  bool storedVaries = false;
  std::string events;
  bool hasEvents = false;
  std::vector<std::string> faults;  // lines the test could not read
};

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

Expected ReadExpectations(const fs::path& file) {
  Expected e;
  e.name = file.stem().string();
  std::ifstream in(file, std::ios::binary);
  const std::string marker = "#: expect ";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, marker.size(), marker) != 0) continue;
    const std::string rest = line.substr(marker.size());
    const size_t blank = rest.find(' ');
    const std::string key = rest.substr(0, blank);
    std::string value;
    const bool readable = Unescape(blank == std::string::npos ? "" : rest.substr(blank + 1), value);
    if (!readable) {
      e.faults.push_back(line);
    } else if (key == "code") {
      e.code = std::atoi(value.c_str());
      e.hasCode = value == std::to_string(e.code);
      if (!e.hasCode) e.faults.push_back(line);
    } else if (key == "error") {
      e.error = value;
    } else if (key == "stored") {
      e.stored += value;
    } else if (key == "stored-fill") {
      const size_t space = value.find(' ');
      const size_t count = std::strtoul(value.c_str(), nullptr, 10);
      const std::string unit = space == std::string::npos ? "" : value.substr(space + 1);
      if (unit.empty()) {
        e.faults.push_back(line);
        continue;
      }
      std::string fill;
      while (fill.size() < count) fill += unit;
      e.stored += fill.substr(0, count);
    } else if (key == "stored-varies") {
      e.storedVaries = true;
    } else if (key == "events") {
      e.events = value;
      e.hasEvents = true;
    } else {
      e.faults.push_back(line);
    }
  }
  return e;
}

std::vector<Expected> AllCases() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(SERVER_CASES_DIR))
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<Expected> cases;
  for (const auto& file : files) cases.push_back(ReadExpectations(file));
  return cases;
}

TEST(ServerCases, EachCaseEndsAsItsFileSays) {
  ASSERT_NE(scripted_server::Port(), 0) << "run through tests/server/with-server";
  const auto cases = AllCases();
  ASSERT_FALSE(cases.empty()) << SERVER_CASES_DIR;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.faults.empty()) << "unreadable: " << c.faults.front();
    // A case without its expectations would pass unchecked.
    EXPECT_TRUE(c.hasCode) << "no \"#: expect code\" line";
    HttpClient client;
    client.ReadTimeout = 400;
    MemoryStream stream;
    EventLog events;
    events.Bind(client);
    std::string error;
    try {
      client.Get(scripted_server::CaseUrl(c.name), stream);
    } catch (const SetupError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(client.ResponseCode(), c.code);
    if (!c.storedVaries) EXPECT_EQ(stream.data, c.stored);
    if (c.hasEvents) EXPECT_EQ(events.Text(), c.events);
    EXPECT_FALSE(events.wrongSender);
  }
}

}  // namespace
