// setuptool check-server against the scripted server: a release served as
// it is, or with main.zip answered by a case of server-cases/, each run
// under a server of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "tests/native/tools/publisher.h"

namespace {

// `text` with every `name` replaced by `value`.
std::string Replaced(std::string text, const std::string& name, const std::string& value) {
  // The search goes on after the inserted value and not inside it. Check replaces PORT by
  // $HTTP_TEST_PORT, which contains PORT again, so starting at the same place would never end.
  for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
    text.replace(at, name.size(), value);
  return text;
}

// Making releases means running the tool several times, so the workspace is built once and shared
// by the tests. They may add files of their own, such as requests.log and bad-release.txt, but
// must leave the releases alone, because the other tests compare against them.
class CheckServer : public ::testing::Test {
 protected:
  // One workspace for every case: www/molvenar/ holds a release, old/ one
  // made before it with another Molvenar.EXE, stale/molvenar/ the release
  // with that older main.zip still on the server; www/changed/main.zip is
  // as long as the released one, every byte of it another. versioned/
  // molvenar/ is a release 3.0.0.1; versioned/other-release/main.zip is its
  // main.zip signed as release 3.0.0.2, versioned/no-release/main.zip that
  // of the first release, which carries none, and versioned/damaged-release/
  // main.zip the release's with the layout of its release field changed.
  static void SetUpTestSuite() {
    publisher_ = std::make_unique<Publisher>();
    Publisher& p = *publisher_;
    p.WriteSources();
    fs::create_directories(p.root() / "www");
    ASSERT_EQ(p.Release("www/molvenar").status, 0);
    // The release that plays the older one is made second; what counts is that its main.zip
    // differs. The sources keep this change, so the versioned release below is made from them as
    // well.
    p.main["Molvenar.EXE"] = "version 6";
    p.WriteSources();
    ASSERT_EQ(p.Release("old").status, 0);
    fs::create_directories(p.root() / "stale");
    fs::copy(p.root() / "www/molvenar", p.root() / "stale/molvenar");
    // The copy above already put a main.zip there, and without overwrite_existing this call would
    // fail. The other files, release.txt among them, stay those of the newer release.
    fs::copy_file(p.root() / "old/main.zip", p.root() / "stale/molvenar/main.zip",
                  fs::copy_options::overwrite_existing);
    std::string changed = ReadBytes(p.root() / "www/molvenar/main.zip");
    // Inverting each byte keeps the length and makes the two files differ at every position, so a
    // comparison fails wherever it starts.
    for (char& byte : changed) byte = static_cast<char>(~byte);
    WriteBytes(p.root() / "www/changed/main.zip", changed);
    fs::create_directories(p.root() / "www/gzip");
    // With -n gzip stores neither name nor time, so the same archive gives the same bytes, and -c
    // writes to standard output and leaves main.zip in place.
    ASSERT_EQ(RunIn(p.root(),
                    std::string(GZIP) + " -n -c www/molvenar/main.zip > " + "www/gzip/main.zip.gz")
                  .status,
              0);
    fs::create_directories(p.root() / "versioned");
    ASSERT_EQ(p.Release("versioned/molvenar", "--version 3.0.0.1").status, 0);
    fs::create_directories(p.root() / "versioned/other-release");
    fs::copy_file(p.root() / "versioned/molvenar/main.zip",
                  p.root() / "versioned/other-release/main.zip");
    // Signs a copy again under another release number. The signature is therefore valid and the
    // release carried is the one thing that does not fit the other archives.
    ASSERT_EQ(
        Setuptool(p.root(),
                  "sign --key uitgever.pem --version 3.0.0.2 versioned/other-release/main.zip")
            .status,
        0);
    fs::create_directories(p.root() / "versioned/no-release");
    fs::copy_file(p.root() / "www/molvenar/main.zip", p.root() / "versioned/no-release/main.zip");
    std::string damaged = ReadBytes(p.root() / "versioned/molvenar/main.zip");
    // The length is given because the bytes contain a zero, at which a plain literal would end.
    // The last of the five is the layout number.
    const size_t field = damaged.find(std::string("RM\x09\x00\x01", 5));
    ASSERT_NE(field, std::string::npos);
    // Turns layout 1 into 7, which the report quotes. The archive is not signed again after this,
    // and its case runs without --key, so the report is about the field alone.
    damaged[field + 4] = 7;
    WriteBytes(p.root() / "versioned/damaged-release/main.zip", damaged);
  }
  // Lets go of the workspace when the suite ends instead of at program exit, where the order among
  // static objects would matter.
  static void TearDownTestSuite() { publisher_.reset(); }

  // check-server run while the scripted server serves `dir`, main.zip
  // answered by `mainCase` when one is named; its requests are kept in
  // requests.log. In `base` and `options`, PORT is the server's port.
  static ToolRun Check(const std::string& dir, const std::string& mainCase,
                       const std::string& options,
                       const std::string& base = "http://127.0.0.1:PORT/molvenar/") {
    // The port is known only once the server runs, so PORT becomes a shell variable that the inner
    // shell fills in. The address stands in double quotes for that reason, and the whole inner
    // command is quoted so that the outer shell leaves the variable alone.
    const auto port = [](const std::string& text) {
      return Replaced(text, "PORT", "$HTTP_TEST_PORT");
    };
    // The tool's exit status is saved before cp runs, as cp would replace it with its own, and is
    // passed on at the end. This way ToolRun reports the status of check-server.
    const std::string inner = std::string(SETUPTOOL) + " check-server \"" + port(base) + "\" " +
                              port(options) + "; status=$?; cp \"$HTTP_TEST_LOG\" requests.log; " +
                              "exit $status";
    // Without a case main.zip is served from the folder like the other two archives; with one, the
    // route answers for that path and the rest still comes from the folder.
    std::string server = std::string(WITH_SERVER) + " --dir " + Quoted(dir);
    if (!mainCase.empty())
      server +=
          " --route " + Quoted("/molvenar/main.zip=" + std::string(SERVER_CASES) + "/" + mainCase);
    return RunIn(publisher_->root(), server + " -- sh -c " + Quoted(inner));
  }

  static std::unique_ptr<Publisher> publisher_;
};

// Definition of the static member; it is null until SetUpTestSuite fills it.
std::unique_ptr<Publisher> CheckServer::publisher_;

// Paths are relative to the workspace, in which the command runs. The release.txt named is that of
// www, also for the case that serves the stale folder, and this is how the older main.zip there is
// found out.
const std::string kEveryCheck =
    "--key uitgever.pub.pem --password-file password.txt --release www/molvenar/release.txt";

struct ServerCase {
  const char* what;
  std::string dir;
  std::string mainCase;
  std::string options;
  // 0 when Setup.exe would install all three archives, even if the report has warnings; 1 when it
  // would fail on at least one.
  int status;
  // Each somewhere in the report; FROM, LAST and SIZE stand for the
  // numbers of the released main.zip: half its size, its last byte, its size.
  std::vector<std::string> said;
  std::vector<std::string> notSaid;  // nowhere in the report
};

// The start of the warning without its numbers. Used in notSaid it rules out the warning for
// whatever pair of releases.
const std::string kReleasePair = "warning: main.zip carries release ";
const std::string kVersionedChecks =
    "--key uitgever.pub.pem --password-file password.txt --release "
    "versioned/molvenar/release.txt";

// Texts are searched for in the whole report, so one that names no archive matches whichever
// archive printed it. The closing lines with a name, such as "=> Setup.exe would install
// main.zip", tie a case to its archive. A newline at the start or end fixes where a line begins or
// stops. Cases that use FROM, LAST or SIZE have to serve www, since the numbers are taken from its
// main.zip.
const ServerCase kCases[] = {
    {"a good server",
     "www",
     "",
     kEveryCheck,
     0,
     {"main.zip (http://127.0.0.1:", "  status  HTTP/1.1 200 OK\n",
      "  ok      a broken download goes on where it stopped: asked for bytes=FROM- (If-Range: "
      "\"",
      "\"), the server sent them with \"HTTP/1.1 206 Partial Content\" and Content-Range: "
      "bytes FROM-LAST/SIZE\n",
      "  ok      signature valid for upgrade.zip, key ",
      "  ok      unpacked with the password: 4 entries\n", "  ok      SHA-256 as in release.txt\n",
      "  -       no release version in it\n", "  => Setup.exe would install data.zip\n",
      "check-server: Setup.exe would install all three archives from http://127.0.0.1:"},
     {kReleasePair, "  ok      release "}},
    {"a release that carries its version",
     "versioned",
     "",
     kVersionedChecks,
     0,
     {"main.zip (http://127.0.0.1:", "  ok      release 3.0.0.1\n",
      "upgrade.zip (http://127.0.0.1:", "data.zip (http://127.0.0.1:",
      "  ok      SHA-256 as in release.txt\n",
      "check-server: Setup.exe would install all three archives from http://127.0.0.1:"},
     {kReleasePair, "no release version in it"}},
    // Today's Setup.exe installs them; one that checks releases would not.
    {"main.zip of another release than upgrade.zip",
     "versioned",
     "release-3.0.0.2.case",
     "--key uitgever.pub.pem --password-file password.txt",
     0,
     {"  ok      release 3.0.0.2\n", "  ok      release 3.0.0.1\n",
      "  ok      signature valid for main.zip",
      "\nwarning: main.zip carries release 3.0.0.2, upgrade.zip release 3.0.0.1: a Setup.exe that "
      "checks releases refuses to install the two together; release them again together\n",
      "check-server: Setup.exe would install all three archives"}},
    // Today's Setup.exe passes over the field; only the release is unknown.
    {"a damaged release field",
     "versioned",
     "damaged-release.case",
     "",
     0,
     {"  warning Damaged release field: its layout is 7, not 1: its release cannot be read\n",
      "  ok      release 3.0.0.1\n", "check-server: Setup.exe would install all three archives"},
     {kReleasePair}},
    {"main.zip without a release, upgrade.zip with one",
     "versioned",
     "no-release.case",
     "--key uitgever.pub.pem",
     0,
     {"  -       no release version in it\n", "  ok      release 3.0.0.1\n",
      "\nwarning: main.zip carries release none, upgrade.zip release 3.0.0.1: ",
      "check-server: Setup.exe would install all three archives"}},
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
    // Python's http.server, say: the whole archive again, status 200.
    {"a server that ignores Range",
     "www",
     "ignores-range.case",
     kEveryCheck,
     0,
     {"  status  HTTP/1.0 200 OK\n",
      "  warning a broken download starts over there: asked for bytes=FROM- (If-Range: Tue, 15 "
      "Dec 2026 18:40:12 GMT), the server answered \"HTTP/1.0 200 OK\", the whole archive again\n",
      "  ok      SHA-256 as in release.txt\n", "  => Setup.exe would install main.zip\n"}},
    {"a server that honours Range",
     "www",
     "honours-range.case",
     kEveryCheck,
     0,
     {"  ok      a broken download goes on where it stopped: asked for bytes=FROM- (If-Range: "
      "\"v7\"), the server sent them with \"HTTP/1.1 206 Partial Content\" and Content-Range: "
      "bytes FROM-LAST/SIZE\n",
      "  => Setup.exe would install main.zip\n"}},
    {"a 206 for other bytes than those asked for",
     "www",
     "wrong-range.case",
     kEveryCheck,
     0,
     {"  warning a broken download starts over there: asked for bytes=FROM- (If-Range: \"v7\"), "
      "the server answered \"HTTP/1.1 206 Partial Content\" with Content-Range: bytes 0-3/4 and "
      "Content-Length: 4, not bytes FROM-LAST/SIZE\n",
      "  => Setup.exe would install main.zip\n"}},
    {"a 206 with the right range and other bytes",
     "www",
     "other-bytes.case",
     kEveryCheck,
     0,
     {"  warning a broken download would go on with other bytes there, a damaged archive: asked "
      "for bytes=FROM- (If-Range: \"v7\"), the server answered \"HTTP/1.1 206 Partial Content\" "
      "with Content-Range: bytes FROM-LAST/SIZE, but its bytes are not the archive's from byte "
      "FROM on\n",
      "  => Setup.exe would install main.zip\n"}},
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
  // The source of the three numbers. For a main.zip of 1001 bytes FROM becomes 500, LAST 1000 and
  // SIZE 1001.
  const uintmax_t size = fs::file_size(publisher_->root() / "www/molvenar/main.zip");
  for (const ServerCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // For the proxy case the address names another host and PORT stands in the options alone. A
    // run that ignored --proxy would not reach the scripted server, so the report would lack the
    // expected lines.
    const ToolRun run =
        Check(c.dir, c.mainCase, c.options,
              c.options.find("--proxy") == std::string::npos ? "http://127.0.0.1:PORT/molvenar/"
                                                             : "http://files.example.nl/molvenar/");
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // Taken by value, because the placeholders are filled in on the copy and the table is
    // constant.
    for (std::string text : c.said) {
      text = Replaced(text, "FROM", std::to_string(size / 2));
      text = Replaced(text, "LAST", std::to_string(size - 1));
      text = Replaced(text, "SIZE", std::to_string(size));
      EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n--- report:\n"
                                                       << run.out << run.err;
    }
    // These are searched for as they stand; the placeholders are not replaced here.
    for (const std::string& text : c.notSaid)
      EXPECT_EQ(run.out.find(text), std::string::npos) << text << "\n--- report:\n"
                                                       << run.out << run.err;
  }
}

// Per archive two requests, each byte for byte the wizard's: the first
// one, and the one of its next try after a break halfway, for the rest.
TEST_F(CheckServer, AsksAsTheWizardDoes) {
  // Runs without key, password or release.txt: the requests are the subject here, and the plain
  // run has to ask for the ranges too.
  const ToolRun run = Check("www", "", "");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string log = ReadBytes(publisher_->root() / "requests.log");
  const size_t host = log.find("Host: 127.0.0.1:");
  ASSERT_NE(host, std::string::npos) << log;
  const std::string port = log.substr(host + 16, log.find("\r\n", host) - host - 16);
  std::string expected;
  int connection = 0;
  for (const char* name : {"main.zip", "upgrade.zip", "data.zip"}) {
    // Shared by both requests of an archive. It stops before the blank line that ends the headers,
    // so that the second request can add Range and If-Range.
    const std::string head =
        "GET /molvenar/" + std::string(name) + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
        "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\nUser-Agent: "
        "Mozilla/3.0 (compatible; Indy Library)\r\n";
    // The scripted server's ETag: the size and the time of the last change
    // in hexadecimal.
    struct stat served;
    ASSERT_EQ(stat((publisher_->root() / "www/molvenar" / name).c_str(), &served), 0);
    char tag[64];
    // A file of 1001 bytes has a tag that starts with "3e9-. The casts make the arguments match
    // %llx whatever the width of the fields in stat.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(served.st_size),
                  static_cast<unsigned long long>(served.st_mtime));
    // Each request is expected on a connection of its own, so three archives give the numbers 1 to
    // 6, the whole download with an odd number and the rest of it with the even one after it.
    expected += "=== connection " + std::to_string(++connection) + "\n" + head + "\r\n";
    // The division drops a half: a file of 1001 bytes is asked for from byte 500. The tag in
    // If-Range is the one the server gave with the first answer.
    expected += "=== connection " + std::to_string(++connection) + "\n" + head +
                "Range: bytes=" + std::to_string(served.st_size / 2) + "-\r\nIf-Range: " + tag +
                "\r\n\r\n";
  }
  // Comparing the entire log also catches an extra request, a different order of archives and
  // headers in another order.
  EXPECT_EQ(log, expected);
}

// release.txt with a version line is read, and one it cannot read stops
// the check before anything is fetched.
TEST_F(CheckServer, ReadsTheVersionLineOfReleaseTxt) {
  const std::string record = ReadBytes(publisher_->root() / "versioned/molvenar/release.txt");
  // The line sought has 17 characters with its newline, the length that is replaced further down.
  // The assertion stops the test when the release was made without a version.
  const size_t line = record.find("version: 3.0.0.1\n");
  ASSERT_NE(line, std::string::npos) << record;
  // A version needs exactly four numbers and may appear once. The cases give three numbers, five,
  // none at all, and a good line twice.
  for (const std::string& bad : {"version: 3.0.0\n", "version: 3.0.0.1.0\n", "version:\n",
                                 "version: 3.0.0.1\nversion: 3.0.0.1\n"}) {
    SCOPED_TRACE(bad);
    std::string changed = record;
    changed.replace(line, 17, bad);
    WriteBytes(publisher_->root() / "bad-release.txt", changed);
    // No scripted server is started. An attempt to fetch something would lead to a report, while
    // the empty standard output checked below shows that the tool stopped at release.txt.
    const ToolRun run = Setuptool(
        publisher_->root(), "check-server http://127.0.0.1:1/molvenar/ --release bad-release.txt");
    EXPECT_EQ(run.status, 2);
    // The number of the line is left open, as the search resumes with the text that follows it.
    EXPECT_NE(run.err.find("check-server failed: bad-release.txt: line "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(" is not a release.txt line: version:"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CheckServer, RefusesBadArguments) {
  // In order: nothing at all, an option but no address, two addresses, an option without its
  // value, and an unknown option. Each must end in the usage text and status 2, the same status as
  // for an unreadable release.txt.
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
