// setuptool check-server against the scripted server: a release served as
// it is, or with main.zip answered by a case of server-cases/, each run
// under a server of its own.
#include <gtest/gtest.h>

#include <memory>

#include "tests/native/tools/publisher.h"

namespace {

class CheckServer : public ::testing::Test {
 protected:
  // One workspace for every case: www/molvenar/ holds a release, old/ one
  // made before it with another Molvenar.EXE, stale/molvenar/ the release
  // with that older main.zip still on the server.
  static void SetUpTestSuite() {
    publisher_ = std::make_unique<Publisher>();
    Publisher& p = *publisher_;
    p.WriteSources();
    fs::create_directories(p.root() / "www");
    ASSERT_EQ(p.Release("www/molvenar").status, 0);
    p.main["Molvenar.EXE"] = "version 6";
    p.WriteSources();
    ASSERT_EQ(p.Release("old").status, 0);
    fs::create_directories(p.root() / "stale");
    fs::copy(p.root() / "www/molvenar", p.root() / "stale/molvenar");
    fs::copy_file(p.root() / "old/main.zip", p.root() / "stale/molvenar/main.zip",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(p.root() / "www/gzip");
    ASSERT_EQ(RunIn(p.root(),
                    std::string(GZIP) + " -n -c www/molvenar/main.zip > " + "www/gzip/main.zip.gz")
                  .status,
              0);
  }
  static void TearDownTestSuite() { publisher_.reset(); }

  // check-server run while the scripted server serves `dir`, main.zip
  // answered by `mainCase` when one is named; its requests are kept in
  // requests.log. In `base` and `options`, PORT is the server's port.
  static ToolRun Check(const std::string& dir, const std::string& mainCase,
                       const std::string& options,
                       const std::string& base = "http://127.0.0.1:PORT/molvenar/") {
    const auto port = [](std::string text) {
      const std::string variable = "$HTTP_TEST_PORT";
      for (size_t at = 0; (at = text.find("PORT", at)) != std::string::npos; at += variable.size())
        text.replace(at, 4, variable);
      return text;
    };
    const std::string inner = std::string(SETUPTOOL) + " check-server \"" + port(base) + "\" " +
                              port(options) + "; status=$?; cp \"$HTTP_TEST_LOG\" requests.log; " +
                              "exit $status";
    std::string server = std::string(WITH_SERVER) + " --dir " + Quoted(dir);
    if (!mainCase.empty())
      server +=
          " --route " + Quoted("/molvenar/main.zip=" + std::string(SERVER_CASES) + "/" + mainCase);
    return RunIn(publisher_->root(), server + " -- sh -c " + Quoted(inner));
  }

  static std::unique_ptr<Publisher> publisher_;
};

std::unique_ptr<Publisher> CheckServer::publisher_;

const std::string kEveryCheck =
    "--key uitgever.pub.pem --password-file password.txt --release www/molvenar/release.txt";

struct ServerCase {
  const char* what;
  std::string dir;
  std::string mainCase;
  std::string options;
  int status;
  std::vector<std::string> said;  // each somewhere in the report
};

const ServerCase kCases[] = {
    {"a good server",
     "www",
     "",
     kEveryCheck,
     0,
     {"main.zip (http://127.0.0.1:", "  status  HTTP/1.1 200 OK\n",
      "  ok      a broken download goes on where it stopped (ETag \"",
      "  ok      signature valid for upgrade.zip, key ",
      "  ok      unpacked with the password: 4 entries\n", "  ok      SHA-256 as in release.txt\n",
      "  => Setup.exe would install data.zip\n",
      "check-server: Setup.exe would install all three archives from http://127.0.0.1:"}},
    {"a redirect",
     "www",
     "redirect.case",
     kEveryCheck,
     1,
     {"  status  HTTP/1.1 301 Moved Permanently\n",
      "  FAIL    a redirect to https://files.example.nl/molvenar/main.zip: Setup.exe never follows "
      "one and stops with \"HTTP/1.1 301 Moved Permanently\"\n",
      "  => Setup.exe would fail on main.zip\n", "  => Setup.exe would install upgrade.zip\n",
      "check-server: Setup.exe would fail on main.zip\n"}},
    {"a compressed body",
     "www",
     "compressed.case",
     kEveryCheck,
     1,
     {"  FAIL    Content-Encoding: gzip: Setup.exe stores the bytes as they come, still encoded; "
      "the server must not compress the archives\n",
      "check-server: Setup.exe would fail on main.zip\n"}},
    // The wizard reads it to the end all the same.
    {"no Content-Length",
     "www",
     "no-length.case",
     kEveryCheck,
     0,
     {"  warning no Content-Length: a download cut short cannot be told from a whole one",
      "  warning a broken download starts over: resuming needs a Content-Length",
      "  ok      Cache-Control: no-cache: proxies do not hand out a kept copy unasked\n",
      "  ok      SHA-256 as in release.txt\n", "  => Setup.exe would install main.zip\n"}},
    {"an HTML page with status 200",
     "www",
     "html-page.case",
     kEveryCheck,
     1,
     {"  status  HTTP/1.1 200 OK\n",
      "  FAIL    not a ZIP archive (141 bytes, Content-Type: text/html; charset=utf-8): not the "
      "archive; an error page sent with status 200?\n",
      "  FAIL    signature: not signed", "  FAIL    unpacking with the password failed: error 2",
      "  FAIL    SHA-256 ", "check-server: Setup.exe would fail on main.zip\n"}},
    // Nothing to check it with but its bytes, it still fails.
    {"an HTML page, checked without key, password or release.txt",
     "www",
     "html-page.case",
     "",
     1,
     {"  -       signature not checked (no --key)\n",
      "  -       not unpacked (no --password-file)\n", "  FAIL    not a ZIP archive (141 bytes",
      "check-server: Setup.exe would fail on main.zip\n"}},
    // Signed with the same key and unpacking well: only the SHA-256 tells.
    {"an older main.zip than the one released",
     "stale",
     "",
     kEveryCheck,
     1,
     {"  ok      signature valid for main.zip", "  ok      unpacked with the password: 4 entries\n",
      "bytes; the server holds another main.zip than the one released\n",
      "  => Setup.exe would install upgrade.zip\n",
      "check-server: Setup.exe would fail on main.zip\n"}},
    {"an answer proxies may keep for a day",
     "www",
     "cached-a-day.case",
     kEveryCheck,
     0,
     {"  warning Cache-Control: public, max-age=86400 lets a proxy hand out an old copy for up to "
      "86400 seconds after an upload; send \"Cache-Control: no-cache\"\n",
      "  => Setup.exe would install main.zip\n"}},
    {"through a proxy",
     "www",
     "",
     kEveryCheck + " --proxy 127.0.0.1:PORT",
     0,
     {"main.zip (http://files.example.nl/molvenar/main.zip)\n",
      "check-server: Setup.exe would install all three archives"}},
};

TEST_F(CheckServer, SaysPerArchiveWhatTheWizardWouldMakeOfTheServer) {
  for (const ServerCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const ToolRun run =
        Check(c.dir, c.mainCase, c.options,
              c.options.find("--proxy") == std::string::npos ? "http://127.0.0.1:PORT/molvenar/"
                                                             : "http://files.example.nl/molvenar/");
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    for (const std::string& text : c.said)
      EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n--- report:\n"
                                                       << run.out << run.err;
  }
}

// Three requests, each byte for byte the wizard's.
TEST_F(CheckServer, AsksAsTheWizardDoes) {
  const ToolRun run = Check("www", "", "");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string log = ReadBytes(publisher_->root() / "requests.log");
  const size_t host = log.find("Host: 127.0.0.1:");
  ASSERT_NE(host, std::string::npos) << log;
  const std::string port = log.substr(host + 16, log.find("\r\n", host) - host - 16);
  std::string expected;
  int connection = 0;
  for (const char* name : {"main.zip", "upgrade.zip", "data.zip"})
    expected += "=== connection " + std::to_string(++connection) + "\nGET /molvenar/" + name +
                " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\nUser-Agent: "
                "Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
  EXPECT_EQ(log, expected);
}

TEST_F(CheckServer, RefusesBadArguments) {
  for (const char* args : {"check-server", "check-server --key uitgever.pub.pem",
                           "check-server http://127.0.0.1:1/molvenar/ http://127.0.0.1:1/molvenar/",
                           "check-server http://127.0.0.1:1/molvenar/ --key",
                           "check-server http://127.0.0.1:1/ --what x"}) {
    SCOPED_TRACE(args);
    const ToolRun run = Setuptool(publisher_->root(), args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: setuptool check-server"), std::string::npos) << run.err;
  }
}

}  // namespace
