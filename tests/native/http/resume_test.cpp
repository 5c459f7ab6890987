// A download that breaks off is tried again and goes on where it stopped:
// the file on disk and the message as the case file says ("#: download"),
// and every request head, try by try.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/error.h"
#include "setup_settings.h"
#include "tests/native/http/instant_tries.h"
#include "tests/native/http/scripted_server.h"
#include "tests/native/http/test_support.h"
#include "tests/support/server_case.h"
#include "tests/support/temp_folder.h"
#include "transfer/download.h"

using platform::HttpClient;
using platform::SetupError;

using transfer::ApplyProxySettings;
using transfer::DownloadArchive;
using transfer::DownloadTries;

using tests::ReadServerCase;
using tests::ServerCase;

namespace {

namespace fs = std::filesystem;
using scripted_server::Requests;

std::string Contents(const fs::path& path) { return FileContents(path.string()); }

// The request for an archive through the proxy, with what a resuming try
// adds at the end.
std::string Head(const std::string& name, const std::string& extra = "") {
  const std::string host = settings::kServerHost;
  return "GET http://" + host + "/molvenar/" + name + " HTTP/1.1\r\nHost: " + host +
         "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
         extra + "\r\n";
}

const std::string kFrom40000 = "Range: bytes=40000-\r\nIf-Range: \"v1\"\r\n";

class Resume : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(scripted_server::Port(), 0) << "run through tests/server/with-server";
    destination = folder / "main.zip";
    client.ReadTimeout = 400;
    ApplyProxySettings(client, true, "127.0.0.1", scripted_server::Port());
    events.Bind(client);
  }

  // Downloads the case and compares the message and the file with what its
  // file says; keeps the request heads it sent.
  void ArchiveAsItsFileSays(const std::string& name) {
    const ServerCase expected = ReadServerCase(name);
    ASSERT_TRUE(expected.faults.empty()) << expected.faults.front();
    ASSERT_FALSE(expected.downloadStoredVaries) << "no file to compare with";
    EXPECT_EQ(Archive(name), expected.downloadError);
    EXPECT_EQ(Contents(destination), expected.downloadStored);
  }

  // The message of the download's error, "" when it succeeded, and the
  // request heads it sent.
  std::string Archive(const std::string& name) {
    const size_t before = Requests().size();
    std::string message;
    try {
      DownloadArchive(client, name, destination, InstantTries(record));
    } catch (const SetupError& e) {
      message = e.what();
    }
    heads.clear();
    const auto all = Requests();
    for (size_t i = before; i < all.size(); ++i) heads.push_back(all[i].head);
    return message;
  }

  HttpClient client;
  EventLog events;
  std::shared_ptr<TryRecord> record = std::make_shared<TryRecord>();
  std::vector<std::string> heads;
  tests::TempFolder folder{"http-resume"};
  std::string destination;
};

TEST_F(Resume, ResetAt40PercentThenTheRest) {
  ArchiveAsItsFileSays("resume-after-reset");
  EXPECT_EQ(heads, (std::vector<std::string>{Head("resume-after-reset"),
                                             Head("resume-after-reset", kFrom40000)}));
  EXPECT_EQ(record->waitsMs, std::vector<int>{1000});
  EXPECT_EQ(record->messages,
            std::vector<std::string>{"Socket Error # 10054\r\nConnection reset by peer."});
  // The bar shows the whole file: the second body counts on from 40000.
  EXPECT_EQ(events.Text(), "B100000 W40000 E B100000 W100000 E");
}

TEST_F(Resume, StallPastTheLimitThenTheRestByDate) {
  ArchiveAsItsFileSays("resume-after-stall");
  EXPECT_EQ(heads, (std::vector<std::string>{Head("resume-after-stall"),
                                             Head("resume-after-stall",
                                                  "Range: bytes=40000-\r\n"
                                                  "If-Range: Tue, 15 Dec 2026 10:00:00 GMT\r\n")}));
  EXPECT_EQ(record->messages,
            std::vector<std::string>{"Socket Error # 10060\r\nConnection timed out."});
}

// A 200 to the ranged request starts the file over; anything else that does
// not continue it makes the next try ask for the whole file.
TEST_F(Resume, AnswersThatDoNotContinue) {
  const struct {
    const char* name;
    std::vector<std::string> extras;  // per try, after the usual headers
  } cases[] = {
      {"resume-ignored", {"", kFrom40000}},
      {"resume-changed", {"", kFrom40000}},
      {"resume-wrong-range", {"", kFrom40000, ""}},
      {"resume-unsatisfiable", {"", kFrom40000, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record = std::make_shared<TryRecord>();
    ArchiveAsItsFileSays(c.name);
    std::vector<std::string> expected;
    for (const auto& extra : c.extras) expected.push_back(Head(c.name, extra));
    EXPECT_EQ(heads, expected);
  }
}

TEST_F(Resume, BusyServerIsWaitedForAsItAsks) {
  ArchiveAsItsFileSays("busy-then-ok");
  EXPECT_EQ(heads, (std::vector<std::string>{Head("busy-then-ok"), Head("busy-then-ok")}));
  EXPECT_EQ(record->waitsMs, std::vector<int>{1000});
  EXPECT_EQ(record->messages, std::vector<std::string>{"HTTP/1.1 503 Service Unavailable"});
}

// One try only: answers that another try would not change, and a server
// that asks for a longer pause than is waited for.
TEST_F(Resume, FailuresTriedOnce) {
  for (const char* name :
       {"not-found", "unauthorized", "moved", "partial", "headers-101", "busy-for-long"}) {
    SCOPED_TRACE(name);
    record = std::make_shared<TryRecord>();
    const ServerCase expected = ReadServerCase(name);
    ASSERT_TRUE(expected.faults.empty()) << expected.faults.front();
    EXPECT_EQ(Archive(name), expected.downloadError);
    EXPECT_EQ(heads, std::vector<std::string>{Head(name)});
    EXPECT_TRUE(record->waitsMs.empty());
  }
}

TEST_F(Resume, EveryTryFailingKeepsTheLastMessage) {
  ArchiveAsItsFileSays("failing-every-try");
  EXPECT_EQ(heads, std::vector<std::string>(5, Head("failing-every-try")));
  EXPECT_EQ(record->waitsMs, (std::vector<int>{1000, 2000, 4000, 8000}));
  EXPECT_EQ(record->slept, 15000);
  EXPECT_EQ(
      record->messages,
      (std::vector<std::string>{
          "Socket Error # 10054\r\nConnection reset by peer.", "HTTP/1.1 503 Service Unavailable",
          "Socket Error # 10060\r\nConnection timed out.", "HTTP/1.1 500 Internal Server Error"}));
}

// Given up during the wait: no further try, the failure as it stands.
TEST_F(Resume, NoTryAfterTheUserGaveUp) {
  DownloadTries tries = InstantTries(record);
  int passes = 0;
  client.ProcessMessages = [&] { ++passes; };
  tries.abandoned = [&] { return passes >= 3; };
  const size_t before = Requests().size();
  try {
    DownloadArchive(client, "server-error", destination, tries);
    ADD_FAILURE() << "no error";
  } catch (const SetupError& e) {
    EXPECT_STREQ(e.what(), "HTTP/1.1 500 Internal Server Error");
  }
  EXPECT_EQ(Requests().size() - before, 1u);
}

}  // namespace
