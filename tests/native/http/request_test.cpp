// What goes on the wire, and how an answer's status line is judged.
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/http/http_message.h"

using platform::AnswerHead;
using platform::BuildRequestHead;
using platform::HostAndPort;
using platform::Judge;
using platform::ParseUrl;
using platform::RequestFields;
using platform::SetupError;
using platform::StatusCodeOf;
using platform::Url;
using platform::Verdict;

namespace {

// Blanks before the number are skipped, but a blank or the end of the line must follow it:
// "HTTP/1.0 302" gives 302, "200OK" gives -1. The same -1 answers a missing number, a sign, and
// 99999999999, which does not fit a 32-bit int.
TEST(StatusLine, CodeIsTheNumberAfterTheFirstBlank) {
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"HTTP/1.1 200 OK", 200},
      {"HTTP/1.1   404 Not Found", 404},
      {"HTTP/1.0 302", 302},
      {"HTTP/1.1 2OO OK", -1},
      {"HTTP/1.1 200OK", -1},
      {"HTTP/1.1", -1},
      {"HTTP/1.1 ", -1},
      {"HTTP/1.1 -200 OK", -1},
      {"HTTP/1.1 99999999999 Big", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusCodeOf(c.line), c.code) << c.line;
}

// A scheme matches in any letter case and supplies the port when the text has none.
TEST(Url, PartsAndHostHeader) {
  const struct {
    const char* text;
    const char* host;
    int port;
    // The path keeps its query and is neither escaped nor decoded, so the blank and the %20 of "/a
    // b%20c?x=1" both stay. A URL that ends after the host gets "/".
    const char* path;
    // The port is left out only when it is the default of the URL's own scheme: 80 disappears for
    // http but stays in "files.example:80" for https.
    const char* hostHeader;
  } cases[] = {
      {"http://files.example/molvenar/main.zip", "files.example", 80, "/molvenar/main.zip",
       "files.example"},
      {"HTTP://files.example:8080/molvenar/", "files.example", 8080, "/molvenar/",
       "files.example:8080"},
      {"http://files.example:80/a b%20c?x=1", "files.example", 80, "/a b%20c?x=1", "files.example"},
      {"http://10.0.0.1", "10.0.0.1", 80, "/", "10.0.0.1"},
      // https: port 443 unless given, and only a port other than that in "Host".
      {"https://files.example/molvenar/main.zip", "files.example", 443, "/molvenar/main.zip",
       "files.example"},
      {"HTTPS://files.example:8443/molvenar/", "files.example", 8443, "/molvenar/",
       "files.example:8443"},
      {"https://files.example:80/", "files.example", 80, "/", "files.example:80"},
  };
  for (const auto& c : cases) {
    const Url url = ParseUrl(c.text);
    EXPECT_EQ(url.host, c.host) << c.text;
    EXPECT_EQ(url.port, c.port) << c.text;
    EXPECT_EQ(url.path, c.path) << c.text;
    EXPECT_EQ(HostAndPort(url), c.hostHeader) << c.text;
  }
}

// Refused are another scheme or none, an empty host, a colon without a port, a port with a letter
// in it ("8o"), and 65536, one above the highest port.
TEST(Url, RefusesWhatItCannotFetch) {
  for (const char* text : {"ftp://x/", "http:///path", "https:///path", "https://h:/", "http://h:/",
                           "http://h:65536/", "http://h:8o/", "files.example/molvenar/"})
    EXPECT_THROW(ParseUrl(text), SetupError) << text;
}

TEST(Url, SecureOnlyForHttps) {
  EXPECT_FALSE(ParseUrl("http://files.example/").secure);
  EXPECT_TRUE(ParseUrl("https://files.example/").secure);
  // An explicit :443 is dropped here as it is in the Host header. AbsoluteForm needs no using
  // declaration, since its Url argument lets the compiler look in platform.
  EXPECT_EQ(AbsoluteForm(ParseUrl("https://files.example:443/molvenar/")),
            "https://files.example/molvenar/");
}

// Unlike the Host header of a plain request, both lines keep the default port 443, because CONNECT
// tells the proxy which host and port to open a tunnel to. The URL's path is not sent.
TEST(RequestHead, ConnectNamesHostAndPortAlways) {
  EXPECT_EQ(BuildConnectHead(ParseUrl("https://files.example/molvenar/main.zip"), "UA/1"),
            "CONNECT files.example:443 HTTP/1.1\r\nHost: files.example:443\r\n"
            "User-Agent: UA/1\r\n\r\n");
}

TEST(RequestHead, FixedHeadersInOrder) {
  // The values are, in order, Accept, User-Agent, Cookie, Range and If-Range. The last three are
  // empty, and an empty one must leave no header line behind.
  const RequestFields fields{"text/html, */*", "Mozilla/3.0 (compatible; Indy Library)", "", "",
                             ""};
  // Shared by the rows; each adds one more \r\n after it, the empty line that ends a request head.
  const std::string tail =
      "Accept: text/html, */*\r\n"
      "Accept-Encoding: identity\r\n"
      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  const struct {
    const char* url;
    // Through a proxy the request line carries the whole URL instead of the path alone. In the
    // last row the default port 80 is gone from both that URL and the Host line.
    bool viaProxy;
    std::string head;
  } cases[] = {
      {"http://files.example/molvenar/main.zip", false,
       "GET /molvenar/main.zip HTTP/1.1\r\nHost: files.example\r\n" + tail + "\r\n"},
      {"http://files.example:8080/molvenar/main.zip", true,
       "GET http://files.example:8080/molvenar/main.zip HTTP/1.1\r\nHost: files.example:8080\r\n" +
           tail + "\r\n"},
      {"http://files.example:80/molvenar/data.zip", true,
       "GET http://files.example/molvenar/data.zip HTTP/1.1\r\nHost: files.example\r\n" + tail +
           "\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildRequestHead(ParseUrl(c.url), c.viaProxy, fields), c.head) << c.url;
}

// The cookie text goes out as given, both pairs on a single Cookie line.
TEST(RequestHead, CookieComesLast) {
  const RequestFields fields{"a/b", "agent", "session=abc; lang=nl", "", ""};
  EXPECT_EQ(BuildRequestHead(ParseUrl("http://h/x"), false, fields),
            "GET /x HTTP/1.1\r\nHost: h\r\nAccept: a/b\r\nAccept-Encoding: identity\r\n"
            "User-Agent: agent\r\nCookie: session=abc; lang=nl\r\n\r\n");
}

// A try that goes on where another stopped adds its two lines after all
// the others, so the rest of the request stays as it always is.
TEST(RequestHead, RangeAndIfRangeComeAfterEverything) {
  // The quotes belong to the If-Range value and are sent with it, as an entity tag is written in
  // quotes.
  RequestFields fields{"a/b", "agent", "session=abc", "bytes=40000-", "\"v1\""};
  EXPECT_EQ(BuildRequestHead(ParseUrl("http://h/x"), false, fields),
            "GET /x HTTP/1.1\r\nHost: h\r\nAccept: a/b\r\nAccept-Encoding: identity\r\n"
            "User-Agent: agent\r\nCookie: session=abc\r\nRange: bytes=40000-\r\n"
            "If-Range: \"v1\"\r\n\r\n");
  // Same fields without the cookie: its line must vanish completely, leaving Range straight after
  // User-Agent.
  fields.cookie.clear();
  EXPECT_EQ(BuildRequestHead(ParseUrl("http://h/x"), false, fields),
            "GET /x HTTP/1.1\r\nHost: h\r\nAccept: a/b\r\nAccept-Encoding: identity\r\n"
            "User-Agent: agent\r\nRange: bytes=40000-\r\nIf-Range: \"v1\"\r\n\r\n");
}

// A Location with a value rejects even a success code, and that is decided before the code is
// looked at: 204 alone means no body, 204 with "/elsewhere" is a reject. Without one, 200 to 299
// store the body except 204, with 199 and 300 as the refused neighbours. The -1 that StatusCodeOf
// gives for an unreadable line is rejected too.
TEST(Judgement, FirstMatchingRowDecides) {
  const struct {
    int code;
    const char* location;  // nullptr: no Location header
    Verdict verdict;
  } cases[] = {
      {200, nullptr, Verdict::kStoreBody},   {201, nullptr, Verdict::kStoreBody},
      {206, nullptr, Verdict::kStoreBody},   {299, nullptr, Verdict::kStoreBody},
      {204, nullptr, Verdict::kNoBody},      {200, "/elsewhere", Verdict::kReject},
      {204, "/elsewhere", Verdict::kReject}, {200, "", Verdict::kStoreBody},
      {300, nullptr, Verdict::kReject},      {301, nullptr, Verdict::kReject},
      {302, "/x", Verdict::kReject},         {304, nullptr, Verdict::kReject},
      {399, nullptr, Verdict::kReject},      {401, nullptr, Verdict::kReject},
      {407, nullptr, Verdict::kReject},      {404, nullptr, Verdict::kReject},
      {500, nullptr, Verdict::kReject},      {101, nullptr, Verdict::kReject},
      {199, nullptr, Verdict::kReject},      {-1, nullptr, Verdict::kReject},
  };
  for (const auto& c : cases) {
    AnswerHead head;
    head.code = c.code;
    // An empty string still adds a header line, only without a value, so {200, ""} differs from a
    // row with nullptr; both must store the body.
    if (c.location) head.headers.AddLine(std::string("Location: ") + c.location);
    EXPECT_EQ(Judge(head), c.verdict) << c.code << " " << (c.location ? c.location : "-");
  }
}

}  // namespace
