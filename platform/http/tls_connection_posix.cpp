// TLS with OpenSSL, for setuptool on the build machine: the same checks as
// Setup.exe makes with Schannel (TLS 1.2 or newer, SNI, the chain against
// the machine's trusted roots or only the given root, the host name).
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/http/http_errors.h"
#include "platform/http/tls_connection.h"

namespace platform {

namespace {

// Runs a TLS client with OpenSSL working on two memory BIOs instead of a socket, so that the
// encrypted bytes travel through the inner connection and keep to its waits. The constructor
// completes the handshake and the certificate check before the object can be used. After each
// handshake step, read or write, Flush sends what OpenSSL produced; when OpenSSL wants input, Feed
// fetches some and the call is repeated. The free functions turn OpenSSL's names, times and result
// codes into the shared TLS types.
constexpr size_t kBlock = 16384 + 512;

std::string NameText(X509_NAME* name) {
  if (!name) return "?";
  // The common name when there is one, else the whole name.
  const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (at >= 0) {
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, value);
    // A negative length means the conversion failed; the whole name below is used then.
    if (n >= 0) {
      std::string out(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
      OPENSSL_free(utf8);
      return out;
    }
  }
  char line[512];
  X509_NAME_oneline(name, line, sizeof line);
  return line;
}

long long NotAfter(X509* cert) {
  struct tm t {};
  // An unreadable time gives 0, which PeerSummary prints as 1970-01-01.
  if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &t) != 1) return 0;
  // The fields are in UTC; mktime would read them as local time.
  return static_cast<long long>(timegm(&t));
}

// A bad signature in the chain counts as an untrusted root; codes not listed, such as a wrong
// certificate purpose, become kOtherCertificate.
TlsFailure FailureOfVerify(long result) {
  switch (result) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
      return TlsFailure::kNameMismatch;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return TlsFailure::kExpired;
    case X509_V_ERR_CERT_REVOKED:
      return TlsFailure::kRevoked;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
      return TlsFailure::kUntrustedRoot;
    default:
      return TlsFailure::kOtherCertificate;
  }
}

std::string LastError() {
  // This takes the oldest entry off the thread's error queue, so a second call gives the next one
  // or an empty text.
  const unsigned long code = ERR_get_error();
  if (code == 0) return std::string();
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

class OpenSslConnection : public Connection {
 public:
  OpenSslConnection(std::unique_ptr<Connection> inner, const std::string& host,
                    const TlsSettings& settings, const TlsWaits& waits)
      : inner_(std::move(inner)), readMs_(waits.readMs), clock_(waits.clock) {
    // The destructor does not run for an object whose constructor throws, so a failed handshake
    // has to free the OpenSSL objects here.
    try {
      Open(host, settings, waits.handshakeMs);
    } catch (...) {
      Release();
      throw;
    }
  }

  ~OpenSslConnection() override { Release(); }

 private:
  void Release() {
    if (ssl_) SSL_free(ssl_);  // frees both memory BIOs
    if (context_) SSL_CTX_free(context_);
    ssl_ = nullptr;
    context_ = nullptr;
  }

  void Open(const std::string& host, const TlsSettings& settings, int handshakeMs) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) throw MakeTlsError(TlsFailure::kHandshake, 0, LastError());
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    // Without SSL_VERIFY_PEER a client would finish the handshake even with a chain that failed
    // the check.
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    if (settings.trustedRootPem.empty()) {
      SSL_CTX_set_default_verify_paths(context_);
    } else {
      BIO* pem = BIO_new_mem_buf(settings.trustedRootPem.data(),
                                 static_cast<int>(settings.trustedRootPem.size()));
      // Just the first certificate in the PEM text is read.
      X509* root = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
      BIO_free(pem);
      if (!root) throw MakeTlsError(TlsFailure::kUntrustedRoot, 0, "(--ca-file: no certificate)");
      // The new context's store starts empty, so this root is the sole one trusted. The store
      // takes its own reference, which is why root is freed next.
      X509_STORE_add_cert(SSL_CTX_get_cert_store(context_), root);
      X509_free(root);
    }
    // SSL_new copies the minimum version and verify mode from the context, so both must be set
    // before it.
    ssl_ = SSL_new(context_);
    network_ = BIO_new(BIO_s_mem());
    toNetwork_ = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl_, network_, toNetwork_);
    // SNI merely tells the server which name is wanted; SSL_set1_host is what makes a certificate
    // for another name fail.
    SSL_set_tlsext_host_name(ssl_, host.c_str());
    SSL_set1_host(ssl_, host.c_str());
    SSL_set_connect_state(ssl_);
    WaitBudget handshake(handshakeMs, clock_);
    for (;;) {
      const int result = SSL_do_handshake(ssl_);
      // Flushing comes before the result is looked at: a finished handshake may still have its
      // last message to send, and a failed one its alert.
      Flush();
      if (result == 1) break;
      const int error = SSL_get_error(ssl_, result);
      if (error == SSL_ERROR_WANT_READ) {
        // With readMs_ at 5000 and 2000 ms of the handshake left, this wait gets 2000.
        if (!Feed(std::min(readMs_, handshake.NextWait()))) throw ConnectionClosedGracefully();
        continue;
      }
      // A refused certificate also shows up as a general handshake error, so the verify result is
      // asked first to name the real reason.
      const long verify = SSL_get_verify_result(ssl_);
      if (verify != X509_V_OK)
        throw MakeTlsError(FailureOfVerify(verify), verify, X509_verify_cert_error_string(verify));
      throw MakeTlsError(TlsFailure::kHandshake, error, LastError());
    }
    X509* server = SSL_get1_peer_certificate(ssl_);
    TlsPeer peer;
    peer.protocol = SSL_get_version(ssl_);
    // "TLSv1.3" becomes "TLS 1.3", the form the log uses.
    if (peer.protocol.compare(0, 5, "TLSv1") == 0) peer.protocol = "TLS " + peer.protocol.substr(4);
    if (server) {
      peer.subject = NameText(X509_get_subject_name(server));
      peer.issuer = NameText(X509_get_issuer_name(server));
      peer.notAfter = NotAfter(server);
      // For the report: a wrong name has already failed the handshake.
      peer.nameMatches = X509_check_host(server, host.c_str(), host.size(), 0, nullptr) == 1;
      X509_free(server);
    }
    peer.revocation = "not checked (setuptool does not check revocation)";
    if (settings.note) settings.note("TLS: " + PeerSummary(peer));
    if (settings.onPeer) settings.onPeer(peer);
  }

 public:
  void SendAll(std::string_view data) override {
    while (!data.empty()) {
      // 20000 bytes go out as 16896 and then 3104; the cap also keeps the length within an int.
      const int n = SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), kBlock)));
      if (n <= 0) throw MakeTlsError(TlsFailure::kHandshake, SSL_get_error(ssl_, n), LastError());
      data.remove_prefix(static_cast<size_t>(n));
      Flush();
    }
  }

  size_t Receive(char* buffer, size_t capacity, int waitMs) override {
    // waitMs bounds the whole call: a record sent a byte at a time must not
    // make each byte a new wait.
    WaitBudget budget(waitMs, clock_);
    for (;;) {
      // Reading comes before any wait, because OpenSSL may still hold decrypted bytes from an
      // earlier record.
      const int n = SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(capacity, 1 << 30)));
      // A read can also produce bytes for the server, such as the answer to a key update.
      Flush();
      if (n > 0) return static_cast<size_t>(n);
      const int error = SSL_get_error(ssl_, n);
      if (error == SSL_ERROR_ZERO_RETURN) return 0;
      // A failure after the handshake is thrown as a NetworkError, since a TlsError is not tried
      // again.
      if (error != SSL_ERROR_WANT_READ)
        throw NetworkError(MakeTlsError(TlsFailure::kHandshake, error, LastError()).what());
      // Only close_notify (SSL_ERROR_ZERO_RETURN above) ends the stream: a
      // bare TCP close may have cut the answer, and without a length
      // nothing else would show it.
      if (!Feed(budget.NextWait())) throw ConnectionClosedGracefully();
    }
  }

 private:
  // Makes one receive from the inner connection, which may bring part of a record; the callers
  // loop until OpenSSL has enough. False means the peer closed the TCP connection.
  bool Feed(int waitMs) {
    char block[kBlock];
    const size_t n = inner_->Receive(block, sizeof block, waitMs);
    if (n == 0) return false;
    BIO_write(network_, block, static_cast<int>(n));
    return true;
  }

  void Flush() {
    char block[kBlock];
    // An empty memory BIO returns a value of 0 or less, which ends the loop.
    for (int n; (n = BIO_read(toNetwork_, block, sizeof block)) > 0;)
      inner_->SendAll(std::string_view(block, static_cast<size_t>(n)));
  }

  std::unique_ptr<Connection> inner_;
  // Used during the handshake; Receive goes by its own waitMs.
  int readMs_;
  TransferPace::Clock clock_;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  // Both BIOs belong to ssl_ once SSL_set_bio has run, so Release must not free them separately.
  BIO* network_ = nullptr;
  BIO* toNetwork_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> StartTls(std::unique_ptr<Connection> inner, const std::string& host,
                                     const TlsSettings& settings, const TlsWaits& waits) {
  // The handshake runs inside this call. If it throws, the inner connection is destroyed along
  // with the unfinished object.
  return std::make_unique<OpenSslConnection>(std::move(inner), host, settings, waits);
}

}  // namespace platform
