#pragma once
// One HTTP exchange as bytes and fields: the address of a download, the
// request head that asks for it, the answer's head (status line and header
// lines) and what a fetch makes of that answer.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The parts of an "http://host[:port]/path" or "https://host[:port]/path"
// address that a fetch needs. The address is taken as written: nothing is
// encoded or decoded.
struct Url {
  bool secure = false;  // https: TLS under the same requests
  std::string host;
  int port = 80;  // 443 by default for https
  std::string path = "/";  // from the first "/" after the host, query included
};

// Throws SetupError for an address that is not http or https with a host.
Url ParseUrl(const std::string& text);

// The host with ":port" when the port is not the scheme's default (80 for
// http, 443 for https): the "Host" header's value.
std::string HostAndPort(const Url& url);

// "http://" or "https://" + HostAndPort + path: the request target through
// a proxy, and the address as the log shows it.
std::string AbsoluteForm(const Url& url);

// The request that opens a tunnel through a proxy to an https server:
// "CONNECT host:port HTTP/1.1" with "Host" (always with the port) and
// "User-Agent", and the empty line.
std::string BuildConnectHead(const Url& url, const std::string& userAgent);

// The fields of a download request that vary.
struct RequestFields {
  std::string accept;
  std::string userAgent;
  std::string cookie;  // empty: no "Cookie" header
  // The rest of an interrupted download: "bytes=N-", and the validator
  // that the part already held must still match. Empty: not sent. They
  // come last, so a request without them is the plain one, byte for byte.
  std::string range;
  std::string ifRange;
};

// The bytes of a download request: request line, the fixed headers in
// their order, and the empty line. Origin form ("/path") directly, absolute
// form ("http://host/path") through a proxy; "Host" names the file server
// either way.
std::string BuildRequestHead(const Url& url, bool viaProxy, const RequestFields& fields);

// The header lines of an answer, in order; names compare without regard
// to case.
class HeaderList {
 public:
  // Takes one "Name: value" line; a line without a colon is passed over.
  void AddLine(std::string_view line);

  // The value of the first header of that name, or nullptr.
  const std::string* Find(std::string_view name) const;
  std::vector<std::string> FindAll(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// text with its letters A to Z made lower case (header values, host names).
std::string Lower(std::string_view text);
std::string_view Trim(std::string_view text);

// The status code of an answer's status line: the text after the first
// blank, leading blanks skipped, up to the next blank, read as a decimal
// number; -1 when it is not one.
int StatusCodeOf(std::string_view statusLine);

struct AnswerHead {
  std::string statusLine;
  int code = -1;
  HeaderList headers;
};

// What a fetch does with an answer, decided by its status and headers.
enum class Verdict {
  kStoreBody,  // 2xx: the body goes to the destination
  kNoBody,     // 204: nothing is read
  kReject,     // redirects, "Location", 401/407 and the rest: the body is
               // read and thrown away, and the fetch fails with the status line
};

Verdict Judge(const AnswerHead& head);

}  // namespace platform
