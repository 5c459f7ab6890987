// The client against the scripted server: what one fetch of each case ends
// with is in the case files (case_table_test.cpp); here the status line,
// blocks, message passes, the wire, proxy, cookies and time limits.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/error.h"
#include "platform/http/http_client.h"
#include "platform/http/tcp_connection.h"
#include "tests/native/http/scripted_server.h"
#include "tests/native/http/test_support.h"

using platform::HttpClient;
using platform::kWaitSliceMs;
using platform::SetupError;

namespace {

using scripted_server::CaseUrl;
using scripted_server::Requests;

// SetUp gives this limit to each test's client as its read limit, and ConnectTimeLimit uses it as
// the connect limit too; a test that needs a longer wait sets its own ReadTimeout before it
// fetches.
constexpr int kShortLimitMs = 400;
// The header lines after Host in a request without cookies. The blank line that closes the head is
// not part of it, so a comparison with a whole head adds one more "\r\n".
const char kRequestTail[] =
    "Accept: text/html, */*\r\n"
    "Accept-Encoding: identity\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// Turns the outcome into text that a test can compare: the message of a SetupError, or "" when the
// action ends normally. Other exception types pass through and fail the test.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const SetupError& e) {
    return e.what();
  }
  return "";
}

// A port on which nothing listens.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero here, so bind lets the system pick a free one, and getsockname has to read
  // it back before the socket is closed. As listen is not called, a connect to that port is
  // refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// Each test gets a new fixture, so cookies, proxy settings and limits do not pass from one test to
// the next. Fetches within one test share the client, which the cookie test relies on.
class Client : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(scripted_server::Port(), 0) << "run through tests/server/with-server";
    client.ReadTimeout = kShortLimitMs;
    events.Bind(client);
  }

  std::string Get(const std::string& url) {
    return Message([&] { client.Get(url, stream); });
  }

  HttpClient client;
  MemoryStream stream;
  EventLog events;
};

// The second fetch runs on the same client, so this also shows that the status line of an earlier
// fetch is replaced.
TEST_F(Client, StatusLineOfTheFinalAnswer) {
  EXPECT_EQ(Get(CaseUrl("continue")), "");
  EXPECT_EQ(client.ResponseText(), "HTTP/1.1 200 OK");
  EXPECT_EQ(Get(CaseUrl("partial")), "");
  EXPECT_EQ(client.ResponseText(), "HTTP/1.1 206 Partial Content");
}

TEST_F(Client, LongBodiesGoInBlocks) {
  // Of a rejected answer no more than 64 KiB is read.
  const struct {
    const char* name;
    int32_t read;
  } cases[] = {{"big", 100000}, {"not-found-big", 65536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are emptied so that what is checked belongs to this case alone, and the new log has to
    // be bound again. After the loop the stream shows only what the rejected case did to it, which
    // is why its sizes must be empty.
    stream = MemoryStream();
    events = EventLog();
    events.Bind(client);
    // The outcome is not compared, since the second case ends as a rejected answer; only the
    // amounts read matter here.
    Get(CaseUrl(c.name));
    EXPECT_EQ(events.counts.back(), c.read);
    // The counts are running totals, so the largest step between them is the largest block. With
    // at most 32768 bytes a block, the 100000 bytes of "big" need at least four.
    EXPECT_LE(LargestStep(events.counts), 32768);
  }
  // Only the stored body extends the destination.
  EXPECT_TRUE(stream.sizes.empty());
}

// The caller's message pass runs after each block taken in, and between
// slices of a wait for bytes that do not come.
TEST_F(Client, PassesMessagesAfterBlocksAndWhileWaiting) {
  int passes = 0;
  client.ProcessMessages = [&] { ++passes; };
  Get(CaseUrl("big"));
  EXPECT_GE(passes, static_cast<int>(events.counts.size()));
  passes = 0;
  // A limit of ten slices has nine gaps between them, hence at least nine passes below. The
  // counter is set back first so that the passes of "big" do not help to reach that number.
  client.ReadTimeout = 10 * kWaitSliceMs;
  EXPECT_EQ(Get(CaseUrl("stall-head")), "Socket Error # 10060\r\nConnection timed out.");
  EXPECT_GE(passes, 9);
}

// A question that the window holds open in a message pass while the fetch
// waits does not count against the wait: the bytes that come after the
// question, well within the limit, are taken.
TEST_F(Client, AQuestionDoesNotUseUpTheWait) {
  bool asked = false;
  // Only the first pass blocks, and for 3000 ms, which is longer than the read limit of 2000 ms
  // set below. If the time spent in the pass counted, the fetch would end with a time-out instead
  // of "hello".
  client.ProcessMessages = [&] {
    if (asked) return;
    asked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  };
  client.ReadTimeout = 2000;
  EXPECT_EQ(Get(CaseUrl("question")), "");
  EXPECT_TRUE(asked);
  EXPECT_EQ(stream.data, "hello");
}

TEST_F(Client, ExactRequestOnTheWire) {
  // The count is taken before the fetch, so the test can show that exactly one request was added,
  // whatever the list already held.
  const size_t before = Requests().size();
  ASSERT_EQ(Get(CaseUrl("ok")), "");
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), before + 1);
  // The whole head is compared, so an added, missing or reordered header line fails the test.
  EXPECT_EQ(requests.back().head, "GET /molvenar/ok HTTP/1.1\r\nHost: 127.0.0.1:" +
                                      std::to_string(scripted_server::Port()) + "\r\n" +
                                      kRequestTail + "\r\n");
}

TEST_F(Client, ProxyTargets) {
  const std::string port = std::to_string(scripted_server::Port());
  const struct {
    const char* name;
    std::string server;
    // Wide enough for a port beyond 65535. Cut to 16 bits, 65536 + 5000 would become 5000 again,
    // so the last row would reach the scripted server if the client shortened the number instead
    // of reporting an error.
    int32_t proxyPort;
    std::string url;
    std::string head;  // request line and Host; empty when nothing may arrive
    std::string error;
  } cases[] = {
      {"absolute target, Host names the file server", "127.0.0.1", scripted_server::Port(),
       "http://files.example:8080/molvenar/ok",
       "GET http://files.example:8080/molvenar/ok HTTP/1.1\r\nHost: files.example:8080\r\n", ""},
      {"port 80 left out", "127.0.0.1", scripted_server::Port(),
       "http://files.example:80/molvenar/ok",
       "GET http://files.example/molvenar/ok HTTP/1.1\r\nHost: files.example\r\n", ""},
      {"empty address goes direct", "", 3128, CaseUrl("ok"),
       "GET /molvenar/ok HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n", ""},
      {"port 0 is used as it is", "127.0.0.1", 0, CaseUrl("ok"), "",
       "Socket Error # 10061\r\nConnection refused."},
      {"host:port is a host name", "127.0.0.1:" + port, scripted_server::Port(), CaseUrl("ok"), "",
       "Socket Error # 11001\r\nHost not found."},
      {"port beyond 65535", "127.0.0.1", 65536 + scripted_server::Port(), CaseUrl("ok"), "",
       "Socket Error # 10049\r\nCannot assign requested address."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one client, so server and port are both set each time and nothing is left
    // over from the row before.
    client.ProxyParams.ProxyServer = c.server;
    client.ProxyParams.ProxyPort = c.proxyPort;
    const size_t before = Requests().size();
    EXPECT_EQ(Get(c.url), c.error);
    const auto requests = Requests();
    // Rows that fail before a connection is made must leave the request list as it was.
    if (c.head.empty()) {
      EXPECT_EQ(requests.size(), before);
    } else {
      ASSERT_EQ(requests.size(), before + 1);
      EXPECT_EQ(requests.back().head, c.head + kRequestTail + "\r\n");
    }
  }
}

TEST_F(Client, CookiesComeBackOnANewConnection) {
  const size_t before = Requests().size();
  ASSERT_EQ(Get(CaseUrl("set-cookie")), "");
  ASSERT_EQ(Get(CaseUrl("ok")), "");
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), before + 2);
  const auto& first = requests[before];
  const auto& second = requests[before + 1];
  EXPECT_EQ(first.head.find("Cookie:"), std::string::npos);
  // The text searched for runs on to the blank line, so Cookie must directly follow User-Agent, be
  // the last header and hold these two cookies in this order.
  EXPECT_NE(second.head.find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                             "Cookie: session=abc123; lang=nl\r\n\r\n"),
            std::string::npos)
      << second.head;
  // Different connections show that the cookies are kept by the client and not tied to the
  // connection they came on.
  EXPECT_NE(first.connection, second.connection);
}

// The top-level name "invalid" is reserved and does not resolve, so the first row fails at the
// name lookup; the second finds the host but no listener.
TEST_F(Client, ConnectFailures) {
  const struct {
    std::string url;
    const char* error;
  } cases[] = {
      {"http://no-such-host.invalid/molvenar/ok", "Socket Error # 11001\r\nHost not found."},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/molvenar/ok",
       "Socket Error # 10061\r\nConnection refused."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.url), c.error) << c.url;
    // Work events belong to a transfer, so a failed connect must not log one.
    EXPECT_EQ(events.Text(), "");
  }
}

// A listener whose queue is full takes no more connections: the connect
// hangs until its time limit.
TEST_F(Client, ConnectTimeLimit) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t size = sizeof address;
  // Fills in the port the system chose; the fillers and the URL below both use it.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  std::vector<int> fillers;
  // Nothing accepts these connections, so they fill the queue. They are non-blocking because a
  // connect that finds the queue full would otherwise hang the test itself.
  for (int i = 0; i < 3; ++i) {
    fillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  client.ConnectTimeout = kShortLimitMs;
  EXPECT_EQ(Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x"),
            "Socket Error # 10060\r\nConnection timed out.");
  // The fillers stay open until the fetch has ended; closed earlier, they could make room in the
  // queue.
  for (int fd : fillers) close(fd);
  close(listener);
}

}  // namespace
