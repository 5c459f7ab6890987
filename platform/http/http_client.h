#pragma once
// The wizard's HTTP/1.1 client: one GET at a time into an output stream,
// over a new connection each time, directly or through a proxy.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/http/cookie_store.h"
#include "platform/http/http_message.h"
#include "platform/http/output_stream.h"
#include "platform/http/tls_connection.h"
#include "platform/http/transfer_pace.h"

namespace platform {

class Connection;  // platform/http/connection.h

// A dead server must not hold the wizard for ever.
constexpr int kConnectTimeoutMs = 30000;
// A transfer must bring kMinimumPaceBytes within every window of this
// length while its answer is incomplete.
constexpr int kReadTimeoutMs = 60000;
// An https connection's handshake must be done within this, however the
// server spreads its bytes: the pace above holds the answer, not the
// handshake before it. As long as a silent server is given for its answer.
constexpr int kHandshakeTimeoutMs = 60000;

class HttpClient {
 public:
  static constexpr int kWorkModeRead = 0;

  struct RequestSettings {
    std::string Accept = "text/html, */*";
    std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    // Empty unless a download goes on where an earlier try stopped: the
    // "Range" and "If-Range" values, sent after every other header.
    std::string Range;
    std::string IfRange;
  };
  // Used when ProxyServer is not empty; the port is then used as it is.
  struct ProxySettings {
    std::string ProxyServer;
    int32_t ProxyPort = 0;
  };

  using WorkBeginEvent =
      std::function<void(HttpClient& sender, int workMode, int32_t workCountMax)>;
  using WorkEvent = std::function<void(HttpClient& sender, int workMode, int32_t workCount)>;
  using WorkEndEvent = std::function<void(HttpClient& sender, int workMode)>;
  // Opens the connection of a fetch, running `waiting` while it waits;
  // throws SetupError when it cannot.
  using Connector = std::function<std::unique_ptr<Connection>(
      const std::string& host, int32_t port, int connectTimeoutMs, int readTimeoutMs,
      const std::function<void()>& waiting)>;

  RequestSettings Request;
  ProxySettings ProxyParams;
  int ConnectTimeout = kConnectTimeoutMs;      // milliseconds
  int ReadTimeout = kReadTimeoutMs;            // milliseconds
  int HandshakeTimeout = kHandshakeTimeoutMs;  // milliseconds, for https
  Connector Connect;                           // plain TCP unless replaced
  // For https addresses: the TLS layer put over the connection (through a
  // proxy: over its tunnel), StartTls unless replaced, and what it is told.
  using SecureLayer = std::function<std::unique_ptr<Connection>(
      std::unique_ptr<Connection> inner, const std::string& host, const TlsSettings& settings,
      const TlsWaits& waits)>;
  SecureLayer Secure;
  TlsSettings Tls;

  // Per body (or per chunk of a chunked body): a begin with the announced
  // length (0 if unknown), a report after every piece taken in with the
  // count since the begin, and an end, also when the reading fails.
  WorkBeginEvent OnWorkBegin;
  WorkEvent OnWork;
  WorkEndEvent OnWorkEnd;
  // Called while a fetch waits (for the name lookup, the connection, the
  // next bytes: at least every 100 ms) and after each block taken in, so a
  // window can repaint and take clicks during a download. Time spent in it
  // does not count against the time limits.
  std::function<void()> ProcessMessages;
  // Milliseconds, never going back, for the pace of the answer.
  TransferPace::Clock Clock = TransferPace::SteadyMilliseconds;
  // Called once the head of an answer whose body is to be stored has been
  // read, before any of the body: the caller may prepare the destination
  // for it, or refuse the answer by throwing, which ends the fetch.
  std::function<void(HttpClient& sender)> OnHeadersAvailable;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Fetches `url` ("http://host[:port]/path" or "https://...") into `dest`.
  // Returns for an answer of 200 to 299 with its body stored (204: none
  // read); raises SetupError for every failure, and with the status line as
  // message for every other answer and for any answer with a "Location"
  // header. An https address through a proxy asks it for a tunnel first
  // (CONNECT); a proxy that refuses raises its status line. A refused
  // certificate or a failed handshake raises TlsError.
  void Get(const std::string& url, OutputStream& dest);

  // Of the last answer: its status code (-1 when not a number) and its
  // status line as received.
  int ResponseCode() const { return responseCode_; }
  const std::string& ResponseText() const { return responseText_; }
  const HeaderList& ResponseHeaders() const { return responseHeaders_; }

 private:
  class Progress;
  // CONNECT through the proxy; raises the proxy's status line unless 2xx.
  void OpenTunnel(Connection& connection, const Url& target,
                  const std::shared_ptr<PaceClock>& paceClock);

  std::unique_ptr<Connection> connection_;
  CookieStore cookies_;
  int responseCode_ = -1;
  std::string responseText_;
  HeaderList responseHeaders_;
};

}  // namespace platform
