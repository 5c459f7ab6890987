#pragma once
// TLS under the HTTP client: the same requests and answers, byte for byte,
// inside a TLS connection over the TCP connection (or over a proxy's
// tunnel). On Windows the system's own provider does it (SSPI, the Schannel
// package); elsewhere (setuptool) OpenSSL. TLS 1.2 or newer, the host name
// sent as SNI, the server's chain checked against the trusted roots and the
// host name; there is no way to turn the checks off.
#include <functional>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/http/connection.h"
#include "platform/http/transfer_pace.h"

namespace platform {

// Why a TLS connection was refused.
enum class TlsFailure {
  kNameMismatch,    // the certificate is for another name
  kUntrustedRoot,   // no trusted root signed the chain
  kExpired,         // a certificate of the chain is expired or not yet valid
  kRevoked,         // a certificate of the chain is revoked
  kOtherCertificate,  // the certificate is refused for another reason
  kHandshake,       // the handshake failed (no common version, an alert)
};

// A certificate or handshake failure: its own error, which another try
// would not cure, so it is not tried again. The message names the reason.
class TlsError : public SetupError {
 public:
  TlsError(TlsFailure failure, const std::string& message)
      : SetupError(message), failure_(failure) {}
  TlsFailure Failure() const { return failure_; }

 private:
  TlsFailure failure_;
};

// The error with its (translated) message; `code` is the system's or the
// library's number of the failure, `detail` its text (may be empty).
TlsError MakeTlsError(TlsFailure failure, long code, const std::string& detail);

// What the server's certificate showed, once accepted.
struct TlsPeer {
  std::string protocol;  // "TLS 1.2", "TLS 1.3"
  std::string subject;   // of the server's own certificate
  std::string issuer;
  long long notAfter = 0;  // seconds since 1970 (UTC)
  bool nameMatches = false;
  // The revocation check: "checked", or why it could not be made.
  std::string revocation;
};

struct TlsSettings {
  // A root in PEM that then is the only root trusted for the server
  // (SETUP_SERVER_CA_FILE, setuptool --ca-file); empty: the system's roots.
  std::string trustedRootPem;
  // Lines for the log: the protocol and certificate once the check passed,
  // a revocation check that could not be made.
  std::function<void(const std::string&)> note;
  // The certificate as accepted (check-server reports it).
  std::function<void(const TlsPeer&)> onPeer;
};

// How long a TLS connection waits for the server.
struct TlsWaits {
  // The whole handshake, however the server spreads its bytes: a server that
  // sends a byte now and then would otherwise hold the connection for ever,
  // since every byte starts a new wait.
  int handshakeMs = 0;
  // Any single wait for the server's bytes during the handshake.
  int readMs = 0;
  // Milliseconds, never going back: the client's, which does not count the
  // time the window spends in its message passes.
  TransferPace::Clock clock = TransferPace::SteadyMilliseconds;
};

// Runs the handshake over `inner` with `host` as the name the certificate
// must carry (the inner connection runs its `waiting` meanwhile). Throws
// TlsError for a refused certificate or a failed handshake, the time-out
// SocketError when the handshake is not done within waits.handshakeMs, and
// what `inner` throws.
//
// The connection's Receive returns 0 only after the server's close_notify:
// a TCP close without it may have cut the answer anywhere, so it throws
// ConnectionClosedGracefully (a NetworkError, tried again). A Receive that
// has no whole record within its waitMs throws the time-out SocketError,
// however many bytes of a record came meanwhile.
std::unique_ptr<Connection> StartTls(std::unique_ptr<Connection> inner, const std::string& host,
                                     const TlsSettings& settings, const TlsWaits& waits);

// A bound on a run of waits for the server, each of which may bring a few
// bytes: each next wait gets the time left of it; once it has passed, the
// connection is looked at once more without waiting (the bytes may have
// come while the caller was busy), and a wait after that is the time-out
// SocketError, whatever the server still sends.
class WaitBudget {
 public:
  WaitBudget(int ms, TransferPace::Clock clock);
  int NextWait();

 private:
  TransferPace::Clock clock_;
  int64_t end_;
  bool lookedLast_ = false;
};

// "TLS 1.2" for the log; the text of a protocol number is the platform's.
std::string PeerSummary(const TlsPeer& peer);

}  // namespace platform
