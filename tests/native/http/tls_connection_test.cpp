// The TLS connection against scripted https servers on loopback
// (with-tls-servers): the pinned root, how a body without a length ends,
// the handshake's deadline and the bound of one Receive. The same source runs natively (OpenSSL)
// and under Wine (Schannel).
#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#endif

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "platform/http/output_stream.h"
#include "platform/http/tcp_connection.h"
#include "platform/http/tls_connection.h"
#include "tests/native/http/instant_tries.h"
#include "tests/support/temp_folder.h"
#include "transfer/download.h"
#include "transfer/download_tries.h"

using platform::HttpClient;
using platform::NetworkError;
using platform::SetupError;
using platform::TlsError;
using platform::TlsFailure;

namespace {

// The handshake deadline and the wait the tests give: far below the
// servers' patience and the one-wait limit, so only they can end the wait.
constexpr int kShortLimitMs = 1500;
constexpr int kLongWaitMs = 60000;

int PortOf(const char* variable) {
  const char* port = std::getenv(variable);
  return port ? std::atoi(port) : 0;
}

std::string RootPem() {
  const char* pem = std::getenv("HTTPS_TEST_ROOT_PEM");
  return pem ? pem : "";
}

std::string TimedOut() { return platform::SocketError(platform::kSocketTimedOut).what(); }

class TlsConnection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
  }

  void SetUp() override {
    ASSERT_NE(PortOf("HTTPS_TEST_GOOD_PORT"), 0) << "run through with-tls-servers";
    settings.trustedRootPem = RootPem();
  }

  // The name is localhost: the SSL policy of some systems does not match
  // an address against a certificate's names.
  std::unique_ptr<platform::Connection> Open(int port, int handshakeMs = kLongWaitMs) {
    auto tcp =
        std::make_unique<platform::TcpConnection>("localhost", port, kLongWaitMs, kLongWaitMs);
    return platform::StartTls(std::move(tcp), "localhost", settings,
                              platform::TlsWaits{handshakeMs, kLongWaitMs});
  }

  // Asks for a case and reads until Receive returns 0; what came is in
  // `got`, whatever Receive then throws.
  void ReadCase(platform::Connection& connection, const std::string& name) {
    connection.SendAll("GET /" + name + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    char block[4096];
    for (size_t n; (n = connection.Receive(block, sizeof block, kLongWaitMs)) > 0;)
      got.append(block, n);
  }

  platform::TlsSettings settings;
  std::string got;
};

// Only the pinned root's own bytes make it trusted: a root that copies its
// name and serial number, under another key, is refused, while the server
// whose chain ends in the pinned root is accepted.
TEST_F(TlsConnection, PinnedRootMatchesOnlyItself) {
  EXPECT_NO_THROW(Open(PortOf("HTTPS_TEST_GOOD_PORT")));
  try {
    Open(PortOf("HTTPS_TEST_FORGED_PORT"));
    FAIL() << "a root with the pinned root's issuer and serial number was trusted";
  } catch (const TlsError& e) {
    EXPECT_EQ(e.Failure(), TlsFailure::kUntrustedRoot) << e.what();
  }
}

// A body without a length ends only with close_notify; a TCP close without
// it is a cut (a NetworkError, so the tries go on), although every byte the
// server meant to send came.
TEST_F(TlsConnection, OnlyCloseNotifyEndsTheStream) {
  const std::string body = "\r\n\r\n";
  {
    auto connection = Open(PortOf("HTTPS_TEST_GOOD_PORT"));
    EXPECT_NO_THROW(ReadCase(*connection, "notified"));
    EXPECT_EQ(got.size() - got.find(body) - body.size(), 40000u);
  }
  got.clear();
  {
    auto connection = Open(PortOf("HTTPS_TEST_GOOD_PORT"));
    EXPECT_THROW(ReadCase(*connection, "dropped"), NetworkError);
    EXPECT_EQ(got.size() - got.find(body) - body.size(), 40000u);
  }
}

// A server that answers the ClientHello a byte now and then, each byte well
// within the one-wait limit, is cut by the handshake's deadline with the
// time-out error (as a trickling answer is), not held for ever.
TEST_F(TlsConnection, TrickledHandshakeEndsWithTheTimeout) {
  try {
    Open(PortOf("HTTPS_TEST_TRICKLE_PORT"), kShortLimitMs);
    FAIL() << "the handshake ended";
  } catch (const NetworkError& e) {
    EXPECT_EQ(std::string(e.what()), TimedOut());
  }
}

// A Receive's waitMs bounds the whole call: a record whose bytes come one by
// one, each within a wait, ends it with the time-out, as the answer's pace
// needs (the reader asks again with what is left of its window).
TEST_F(TlsConnection, ReceiveBoundsARecordThatNeverCompletes) {
  auto connection = Open(PortOf("HTTPS_TEST_GOOD_PORT"));
  connection->SendAll("GET /record-trickle HTTP/1.1\r\nHost: localhost\r\n\r\n");
  char block[4096];
  try {
    connection->Receive(block, sizeof block, kShortLimitMs);
    FAIL() << "the Receive ended";
  } catch (const NetworkError& e) {
    EXPECT_EQ(std::string(e.what()), TimedOut());
  }
}

// The client gives every https fetch the deadline it holds, straight to
// the server and through a proxy's tunnel.
TEST_F(TlsConnection, ClientBoundsTheHandshake) {
  const struct {
    const char* road;
    std::string url;
    int proxyPort;
  } roads[] = {
      {"direct", "https://localhost:" + std::to_string(PortOf("HTTPS_TEST_TRICKLE_PORT")) + "/x",
       0},
      {"tunnel", "https://localhost:1/x", PortOf("HTTPS_TEST_PROXY_PORT")},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    HttpClient client;
    client.Tls = settings;
    client.HandshakeTimeout = kShortLimitMs;
    if (road.proxyPort != 0) {
      client.ProxyParams.ProxyServer = "127.0.0.1";
      client.ProxyParams.ProxyPort = road.proxyPort;
    }
    platform::NullStream sink;
    try {
      client.Get(road.url, sink);
      ADD_FAILURE() << "the fetch ended";
    } catch (const NetworkError& e) {
      EXPECT_EQ(std::string(e.what()), TimedOut());
    }
  }
}

// Through the tries: a trickled handshake and a body cut without
// close_notify fail each try as a broken line, and every try asks for the
// whole file again (without a length nothing can be resumed); the download
// ends with the last try's error.
TEST_F(TlsConnection, TriesStartOverAfterEachCut) {
  const std::string good = "https://localhost:" + std::to_string(PortOf("HTTPS_TEST_GOOD_PORT"));
  const std::string trickle =
      "https://localhost:" + std::to_string(PortOf("HTTPS_TEST_TRICKLE_PORT"));
  const struct {
    std::string url;
    std::string message;
  } cases[] = {
      {trickle + "/x", TimedOut()},
      {good + "/dropped", platform::ConnectionClosedGracefully().what()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    tests::TempFolder folder{"tls-tries"};
    HttpClient client;
    client.Tls = settings;
    client.HandshakeTimeout = kShortLimitMs;
    const auto record = std::make_shared<TryRecord>();
    std::string failure;
    try {
      transfer::DownloadFile(client, c.url, folder / "archive.zip", InstantTries(record));
    } catch (const SetupError& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, c.message);
    EXPECT_EQ(record->from, std::vector<int64_t>(transfer::kDownloadTries, 0));
    EXPECT_EQ(record->messages, std::vector<std::string>(transfer::kDownloadTries - 1, c.message));
  }
}

}  // namespace
