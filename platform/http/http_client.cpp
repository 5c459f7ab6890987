/*
 * Runs one fetch from start to end: Get clears the last answer, connects, puts a tunnel and TLS on
 * top where the address needs them, sends the request with the stored cookies, and reads the
 * answer head. Judge then decides whether the body is stored, skipped, or discarded with an error.
 * A PaceClock shared by the message callback, the readers and the TLS layer keeps time spent in
 * ProcessMessages out of the time limits.
 */
#include "platform/http/http_client.h"

#include <ctime>

#include "platform/base/error.h"
#include "platform/http/answer_reader.h"
#include "platform/http/body_reader.h"
#include "platform/http/connection.h"
#include "platform/http/tcp_connection.h"
#include "platform/http/http_message.h"

namespace platform {

namespace {

bool AsksToClose(const HeaderList& headers) {
  for (const char* name : {"Connection", "Proxy-Connection"}) {
    const std::string* value = headers.Find(name);
    if (value && EqualsIgnoringCase(Trim(*value), "close")) return true;
  }
  return false;
}

}  // namespace

// Turns the body reader's reports into the client's events.
class HttpClient::Progress : public WorkObserver {
 public:
  Progress(HttpClient& client, std::function<void()> passMessages)
      : client_(client), passMessages_(std::move(passMessages)) {}
  void WorkBegin(int32_t max) override {
    if (client_.OnWorkBegin) client_.OnWorkBegin(client_, kWorkModeRead, max);
  }
  void Work(int32_t count) override {
    if (client_.OnWork) client_.OnWork(client_, kWorkModeRead, count);
    // Runs after OnWork, so a window repainted in it can already show the new count.
    if (passMessages_) passMessages_();
  }
  void WorkEnd() override {
    if (client_.OnWorkEnd) client_.OnWorkEnd(client_, kWorkModeRead);
  }

 private:
  HttpClient& client_;
  std::function<void()> passMessages_;
};

HttpClient::HttpClient()
    : Connect([](const std::string& host, int32_t port, int connectTimeoutMs, int readTimeoutMs,
                 const std::function<void()>& waiting) {
        return std::make_unique<TcpConnection>(host, port, connectTimeoutMs, readTimeoutMs,
                                               waiting);
      }),
      Secure(StartTls) {}
HttpClient::~HttpClient() = default;

// Must run on the bare proxy connection, before TLS is put over it. A refusal leaves the proxy's
// answer in the response fields; after a success they stay cleared until the server's own head
// arrives.
void HttpClient::OpenTunnel(Connection& connection, const Url& target,
                            const std::shared_ptr<PaceClock>& paceClock) {
  connection.SendAll(BuildConnectHead(target, Request.UserAgent));
  AnswerReader reader(connection, ReadTimeout, [paceClock] { return paceClock->Now(); });
  const AnswerHead head = reader.ReadHead();
  if (head.code < 200 || head.code > 299) {
    responseCode_ = head.code;
    responseText_ = head.statusLine;
    responseHeaders_ = head.headers;
    throw SetupError(head.statusLine);
  }
}

void HttpClient::Get(const std::string& url, OutputStream& dest) {
  // The connection kept by the last fetch is dropped here, and the response fields are cleared
  // before anything below can throw, so a failed fetch does not show an earlier answer.
  connection_.reset();
  responseCode_ = -1;
  responseText_.clear();
  responseHeaders_ = HeaderList();
  const Url target = ParseUrl(url);
  const bool viaProxy = !ProxyParams.ProxyServer.empty();
  // A question or a move of the window inside a message pass can last
  // minutes while the server goes on sending: the pace must not count it.
  // Shared, since the connection keeps its copy beyond this fetch.
  const auto paceClock = std::make_shared<PaceClock>(Clock);
  // Stays empty without ProcessMessages, which is why Progress tests it before calling.
  std::function<void()> passMessages;
  if (ProcessMessages)
    passMessages = [paceClock, pass = ProcessMessages] { paceClock->Pass(pass); };
  std::unique_ptr<Connection> connection = Connect(viaProxy ? ProxyParams.ProxyServer : target.host,
                                                   viaProxy ? ProxyParams.ProxyPort : target.port,
                                                   ConnectTimeout, ReadTimeout, passMessages);

  // The target's host is passed on even through a proxy, since TLS is spoken with the server at
  // the tunnel's far end.
  if (target.secure) {
    if (viaProxy) OpenTunnel(*connection, target, paceClock);
    connection =
        Secure(std::move(connection), target.host, Tls,
               TlsWaits{HandshakeTimeout, ReadTimeout, [paceClock] { return paceClock->Now(); }});
  }

  const int64_t now = std::time(nullptr);
  const RequestFields fields{Request.Accept, Request.UserAgent,
                             cookies_.HeaderFor(target.host, target.path, now), Request.Range,
                             Request.IfRange};
  // Inside a tunnel the request is the one to the server itself.
  connection->SendAll(BuildRequestHead(target, viaProxy && !target.secure, fields));

  AnswerReader reader(*connection, ReadTimeout, [paceClock] { return paceClock->Now(); });
  const AnswerHead head = reader.ReadHead();
  // Set before the verdict, so an event handler or a caller that catches the status line error can
  // read them.
  responseCode_ = head.code;
  responseText_ = head.statusLine;
  responseHeaders_ = head.headers;
  // Cookies are taken before Judge is asked, so those of a rejected answer, such as a redirect,
  // are kept too.
  for (const char* name : {"Set-Cookie", "Set-Cookie2"})
    for (const std::string& value : head.headers.FindAll(name))
      cookies_.Take(value, target.host, target.path, now);

  Progress progress(*this, passMessages);
  switch (Judge(head)) {
    case Verdict::kStoreBody:
      if (OnHeadersAvailable) OnHeadersAvailable(*this);
      ReceiveBody(reader, head.headers, dest, progress);
      break;
    case Verdict::kNoBody:
      break;
    case Verdict::kReject:
      // The status line says what went wrong; a body that then fails says
      // only how the connection ended, and the connection is dropped anyway.
      try {
        DiscardBody(reader, head.headers, progress);
      } catch (const SetupError&) {
      }
      throw SetupError(head.statusLine);
  }
  // A throw above skips this, and the local pointer then destroys the connection.
  if (!reader.Closed() && !AsksToClose(head.headers)) connection_ = std::move(connection);
}

}  // namespace platform
