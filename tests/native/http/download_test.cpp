// DownloadArchive and DownloadFile: the file on disk and the messages the
// wizard shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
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
using transfer::DownloadFile;
using transfer::ProxyInUse;

using tests::ReadServerCase;
using tests::ServerCase;

namespace {

namespace fs = std::filesystem;
using scripted_server::CaseUrl;
using scripted_server::Requests;

std::string Contents(const fs::path& path) { return FileContents(path.string()); }

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(scripted_server::Port(), 0) << "run through tests/server/with-server";
    destination = folder / "archive.zip";
    client.ReadTimeout = 400;
    // The archives' host is the build's setting; the scripted server
    // stands in for it as a proxy.
    ApplyProxySettings(client, true, "127.0.0.1", scripted_server::Port());
  }

  // Failures that are tried again are tried on a clock of the test's own.
  std::string Archive(const std::string& name) {
    try {
      DownloadArchive(client, name, destination, InstantTries(std::make_shared<TryRecord>()));
    } catch (const SetupError& e) {
      return e.what();
    }
    return "";
  }

  HttpClient client;
  tests::TempFolder folder{"http-download"};
  std::string destination;
};

TEST_F(Download, ArchiveUrlIsBelowTheServersFolder) {
  ASSERT_EQ(Archive("ok"), "");
  const std::string host = settings::kServerHost;
  EXPECT_EQ(Requests().back().head.substr(0, Requests().back().head.find("Accept:")),
            "GET http://" + host + "/molvenar/ok HTTP/1.1\r\nHost: " + host + "\r\n");
}

// The message and the file each case leaves, as its file says.
TEST_F(Download, MessagesAndWhatStaysOnDisk) {
  for (const char* name :
       {"ok", "empty", "partial", "no-content", "not-found", "moved", "short-body", "stall-body"}) {
    SCOPED_TRACE(name);
    const ServerCase expected = ReadServerCase(name);
    ASSERT_TRUE(expected.faults.empty()) << expected.faults.front();
    ASSERT_FALSE(expected.downloadStoredVaries) << "no file to compare with";
    EXPECT_EQ(Archive(name), expected.downloadError);
    EXPECT_EQ(Contents(destination), expected.downloadStored);
  }
}

TEST_F(Download, ExistingFileIsEmptiedAtOnce) {
  std::ofstream(destination) << "an older archive";
  std::string atFirstEvent = "no event";
  client.OnWorkBegin = [&](HttpClient&, int, int32_t) { atFirstEvent = Contents(destination); };
  EXPECT_EQ(Archive("not-found"), ReadServerCase("not-found").downloadError);
  EXPECT_EQ(atFirstEvent, "");
  EXPECT_EQ(Contents(destination), "");
}

TEST_F(Download, MissingFolderSendsNothing) {
  const std::string path = folder / "missing/main.zip";
  const size_t before = Requests().size();
  try {
    DownloadArchive(client, "ok", path);
    ADD_FAILURE() << "no error";
  } catch (const SetupError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
  }
  EXPECT_EQ(Requests().size(), before);
}

// A file size limit makes reserving the announced length fail, as a full
// disk would.
TEST_F(Download, FileThatCannotBeExtended) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 50000;
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string message = Archive("big");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(
      message,
      "System Error.  Code: 223.\r\nThe file size exceeds the limit allowed and cannot be saved.");
  EXPECT_EQ(Contents(destination), "");
}

// The page as it is when it is left, as a whole, whatever an earlier visit
// set: the log names what the client will use.
TEST(ApplyProxySettings, ThePageAsItIsNow) {
  const struct {
    bool use;
    const char* server;
    int32_t port;
    const char* expectServer;
    int32_t expectPort;
    const char* inUse;
  } cases[] = {
      {true, " proxy.lan:8080 ", 0, " proxy.lan:8080 ", 0, "proxy  proxy.lan:8080 :0"},
      {true, "", 3128, "", 3128, "no proxy"},
      {true, "proxy.lan", -1, "proxy.lan", -1, "proxy proxy.lan:-1"},
      {false, "proxy.lan", 3128, "", 0, "no proxy"},
  };
  for (const auto& c : cases) {
    HttpClient client;
    client.ProxyParams.ProxyServer = "earlier";
    client.ProxyParams.ProxyPort = 8080;
    ApplyProxySettings(client, c.use, c.server, c.port);
    EXPECT_EQ(client.ProxyParams.ProxyServer, c.expectServer);
    EXPECT_EQ(client.ProxyParams.ProxyPort, c.expectPort);
    EXPECT_EQ(ProxyInUse(client), c.inUse);
  }
}

}  // namespace
