// DownloadArchive through Winsock and Windows files, against the scripted
// loopback server.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/base/utf.h"
#include "tests/native/http/instant_tries.h"
#include "tests/native/http/scripted_server.h"
#include "tests/support/server_case.h"
#include "tests/support/temp_folder.h"
#include "transfer/download.h"

using platform::HttpClient;
using platform::Narrow;
using platform::SetupError;
using platform::Widen;
using platform::WithSystemText;

using transfer::ApplyProxySettings;
using transfer::DownloadArchive;
using transfer::DownloadFile;

using tests::ReadServerCase;
using tests::ServerCase;

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(Widen(path).c_str(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A port on which nothing listens.
int ClosedPort() {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(s);
  return ntohs(address.sin_port);
}

class DownloadWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }

  void SetUp() override {
    ASSERT_NE(scripted_server::Port(), 0) << "run through tests/server/with-server";
    destination = folder / "main.zip";
    client.ReadTimeout = 400;
    ApplyProxySettings(client, true, "127.0.0.1", scripted_server::Port());
  }

  void ArchiveAsItsFileSays(const std::string& name) {
    SCOPED_TRACE(name);
    const ServerCase expected = ReadServerCase(name);
    ASSERT_TRUE(expected.faults.empty()) << expected.faults.front();
    ASSERT_FALSE(expected.downloadStoredVaries) << "no file to compare with";
    EXPECT_EQ(Archive(name, destination), expected.downloadError);
    EXPECT_EQ(Contents(destination), expected.downloadStored);
  }

  // Failures that are tried again are tried on a clock of the test's own.
  std::string Archive(const std::string& name, const std::string& path) {
    try {
      DownloadArchive(client, name, path, InstantTries(std::make_shared<TryRecord>()));
    } catch (const SetupError& e) {
      return e.what();
    }
    return "";
  }

  HttpClient client;
  tests::TempFolder folder{"http-win"};
  std::string destination;
};

// The message and the file each case leaves, as its file says.
TEST_F(DownloadWin, AnswersAndFailures) {
  for (const char* name : {"ok", "chunked", "partial", "not-found", "short-body", "stall-body"})
    ArchiveAsItsFileSays(name);
}

TEST_F(DownloadWin, ConnectFailures) {
  const struct {
    std::string proxy;
    int port;
    const char* message;
  } cases[] = {
      {"no-such-host.invalid", 8080, "Socket Error # 11001\r\nHost not found."},
      {"127.0.0.1", ClosedPort(), "Socket Error # 10061\r\nConnection refused."},
  };
  for (const auto& c : cases) {
    ApplyProxySettings(client, true, c.proxy, c.port);
    EXPECT_EQ(Archive("ok", destination), c.message) << c.proxy;
    EXPECT_EQ(Contents(destination), "");
  }
}

TEST_F(DownloadWin, DirectFetch) {
  const ServerCase expected = ReadServerCase("partial");
  ASSERT_FALSE(expected.downloadError.empty());
  client.ProxyParams.ProxyServer.clear();
  try {
    DownloadFile(client, scripted_server::CaseUrl("partial"), destination);
    ADD_FAILURE() << "no error";
  } catch (const SetupError& e) {
    EXPECT_EQ(e.what(), expected.downloadError);
  }
  EXPECT_EQ(Contents(destination), expected.downloadStored);
}

TEST_F(DownloadWin, FileThatCannotBeCreated) {
  int passes = 0;
  client.ProcessMessages = [&] { ++passes; };
  const std::string missing = folder / "missing\\main.zip";
  EXPECT_EQ(Archive("ok", missing),
            WithSystemText("Cannot create file " + missing, ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(passes, 0);  // not a file that someone holds: no waiting
  // Held open without sharing by another program all along: waited for,
  // then given up with the system's reason.
  const HANDLE held = CreateFileW(Widen(destination).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Archive("ok", destination),
            WithSystemText("Cannot create file " + destination, ERROR_SHARING_VIOLATION));
  EXPECT_EQ(passes, platform::kHeldTries - 1);
  CloseHandle(held);
}

// A virus scanner that holds the file for a moment only delays the download.
TEST_F(DownloadWin, FileHeldForAMomentIsWaitedFor) {
  const HANDLE held = CreateFileW(Widen(destination).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread scanner([held] {
    Sleep(400);
    CloseHandle(held);
  });
  int passes = 0;
  client.ProcessMessages = [&] { ++passes; };
  const std::string message = Archive("ok", destination);
  scanner.join();
  const ServerCase expected = ReadServerCase("ok");
  EXPECT_EQ(message, expected.downloadError);
  EXPECT_GE(passes, 1);
  EXPECT_EQ(Contents(destination), expected.downloadStored);
}

// A stalled server holds the wizard's thread only in short slices: the
// window gets a pass over its messages at least every 100 ms.
TEST_F(DownloadWin, PassesMessagesWhileTheServerStalls) {
  client.ReadTimeout = 1000;
  int passes = 0;
  client.ProcessMessages = [&] { ++passes; };
  EXPECT_EQ(Archive("stall-body", destination), ReadServerCase("stall-body").downloadError);
  EXPECT_GE(passes, 9);  // a slice of at most 100 ms in a wait of 1000 ms
}

// A question held open in a message pass does not use up the wait for the
// next bytes: the body that comes after it, well within the limit, is
// taken.
TEST_F(DownloadWin, AQuestionDoesNotUseUpTheWait) {
  client.ReadTimeout = 2000;
  bool asked = false;
  client.ProcessMessages = [&] {
    if (asked) return;
    asked = true;
    Sleep(3000);
  };
  EXPECT_EQ(Archive("question", destination), "");
  EXPECT_TRUE(asked);
  EXPECT_EQ(Contents(destination), "hello");
}

// A broken download goes on where it stopped on Windows files too: the rest
// appended, or the whole file again over what the first try left.
TEST_F(DownloadWin, GoesOnWhereItStopped) {
  for (const char* name : {"resume-after-reset", "resume-ignored"}) ArchiveAsItsFileSays(name);
}

// Windows' own file systems report the full disk when the file is extended
// to the announced length; Wine on a Linux file system makes a hole there,
// and the full disk shows at a write instead.
TEST_F(DownloadWin, FullDisk) {
  const char* disk = std::getenv("HTTP_TEST_SMALL_DISK");
  if (!disk) GTEST_SKIP() << "no small file system to fill";
  std::string path = std::string("Z:") + disk + "/big.zip";
  for (char& c : path)
    if (c == '/') c = '\\';
  const std::string message = Archive("big", path);
  const std::string diskFull = "System Error.  Code: 112.\r\n";
  EXPECT_TRUE(message == "Stream write error" ||
              (message.rfind(diskFull, 0) == 0 && message.size() > diskFull.size()))
      << message;
  // What was written stays, and nothing beyond it.
  const std::string onDisk = Contents(path);
  std::string sent;
  while (sent.size() < onDisk.size()) sent += "0123456789abcdef";
  EXPECT_EQ(onDisk, sent.substr(0, onDisk.size()));
  EXPECT_LT(onDisk.size(), 100000u);
  DeleteFileW(Widen(path).c_str());
}

}  // namespace
