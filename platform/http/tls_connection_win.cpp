// TLS through the system's own provider: SSPI with the Schannel package
// does the handshake and the records; the chain is checked with the
// system's chain engine and SSL policy, never by Schannel on its own, so
// every refusal names its reason and a publisher's own root can be the only
// one trusted.
#define SECURITY_WIN32
// SCH_CREDENTIALS (TLS 1.3 on the Windows that have it) needs these.
#define SCHANNEL_USE_BLACKLISTS
#include <windows.h>
#include <subauth.h>
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/system_library.h"
#include "platform/http/http_errors.h"
#include "platform/http/tls_connection.h"

namespace platform {

namespace {

// wininet.h's SECURITY_FLAG_IGNORE_UNKNOWN_CA, for the SSL policy: used
// only when the publisher's root is the one trusted (and then checked here).
constexpr DWORD kIgnoreUnknownCa = 0x00000100;
constexpr size_t kReceiveBlock = 16384 + 512;  // a whole record and its framing
constexpr unsigned char kAlertRecord = 21;     // a TLS record's content type

// secur32.dll and crypt32.dll are not among the system's known DLLs: taken
// from the system folder at run time (platform/base/system_library.h), never
// imported, so a planted copy beside Setup.exe is not loaded.
PSecurityFunctionTableW Sspi() {
  static const PSecurityFunctionTableW table = [] {
    const auto init = SystemFunction<INIT_SECURITY_INTERFACE_W>(L"secur32.dll",
                                                                 "InitSecurityInterfaceW");
    return init ? init() : nullptr;
  }();
  if (!table)
    throw MakeTlsError(TlsFailure::kHandshake, static_cast<long>(GetLastError()), "(secur32.dll)");
  return table;
}

template <typename Fn>
Fn Crypt32(const char* name) {
  const Fn function = SystemFunction<Fn>(L"crypt32.dll", name);
  if (!function)
    throw MakeTlsError(TlsFailure::kOtherCertificate, static_cast<long>(GetLastError()),
                       std::string("(crypt32.dll ") + name + ")");
  return function;
}
#define CRYPT32(name) Crypt32<decltype(&::name)>(#name)

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string NameOf(PCCERT_CONTEXT cert, DWORD flags) {
  wchar_t name[512] = L"";
  CRYPT32(CertGetNameStringW)(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name, 512);
  return Narrow(name);
}

long long UnixSeconds(const FILETIME& time) {
  ULARGE_INTEGER t;
  t.LowPart = time.dwLowDateTime;
  t.HighPart = time.dwHighDateTime;
  return static_cast<long long>(t.QuadPart / 10000000ULL) - 11644473600LL;
}

std::string ProtocolName(DWORD protocol) {
  if (protocol & SP_PROT_TLS1_3_CLIENT) return "TLS 1.3";
  if (protocol & SP_PROT_TLS1_2_CLIENT) return "TLS 1.2";
  return "";
}

class CertificateHolder {
 public:
  CertificateHolder() = default;
  explicit CertificateHolder(PCCERT_CONTEXT cert) : cert_(cert) {}
  ~CertificateHolder() {
    if (cert_) CRYPT32(CertFreeCertificateContext)(cert_);
  }
  CertificateHolder(const CertificateHolder&) = delete;
  CertificateHolder& operator=(const CertificateHolder&) = delete;
  PCCERT_CONTEXT Get() const { return cert_; }

 private:
  PCCERT_CONTEXT cert_ = nullptr;
};

class StoreHolder {
 public:
  explicit StoreHolder(HCERTSTORE store) : store_(store) {}
  ~StoreHolder() {
    if (store_) CRYPT32(CertCloseStore)(store_, 0);
  }
  StoreHolder(const StoreHolder&) = delete;
  StoreHolder& operator=(const StoreHolder&) = delete;
  HCERTSTORE Get() const { return store_; }

 private:
  HCERTSTORE store_;
};

class ChainHolder {
 public:
  ChainHolder() = default;
  ~ChainHolder() {
    if (chain_) CRYPT32(CertFreeCertificateChain)(chain_);
  }
  ChainHolder(const ChainHolder&) = delete;
  ChainHolder& operator=(const ChainHolder&) = delete;
  PCCERT_CHAIN_CONTEXT* Out() { return &chain_; }
  PCCERT_CHAIN_CONTEXT Get() const { return chain_; }

 private:
  PCCERT_CHAIN_CONTEXT chain_ = nullptr;
};

// The publisher's root from its PEM text.
PCCERT_CONTEXT ReadRoot(const std::string& pem) {
  DWORD size = 0;
  if (!CRYPT32(CryptStringToBinaryA)(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                            nullptr, &size, nullptr, nullptr))
    throw MakeTlsError(TlsFailure::kUntrustedRoot, static_cast<long>(GetLastError()),
                       "(SETUP_SERVER_CA_FILE)");
  std::vector<BYTE> der(size);
  CRYPT32(CryptStringToBinaryA)(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                       der.data(), &size, nullptr, nullptr);
  PCCERT_CONTEXT root =
      CRYPT32(CertCreateCertificateContext)(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(), size);
  if (!root)
    throw MakeTlsError(TlsFailure::kUntrustedRoot, static_cast<long>(GetLastError()),
                       "(SETUP_SERVER_CA_FILE)");
  return root;
}

TlsFailure FailureOfPolicy(DWORD error) {
  switch (error) {
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
      return TlsFailure::kNameMismatch;
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_CHAINING):
    case static_cast<DWORD>(TRUST_E_CERT_SIGNATURE):
      return TlsFailure::kUntrustedRoot;
    case static_cast<DWORD>(CERT_E_EXPIRED):
    case static_cast<DWORD>(CERT_E_VALIDITYPERIODNESTING):
      return TlsFailure::kExpired;
    case static_cast<DWORD>(CERT_E_REVOKED):
    case static_cast<DWORD>(CRYPT_E_REVOKED):
      return TlsFailure::kRevoked;
    default:
      return TlsFailure::kOtherCertificate;
  }
}

bool IsRevocationUnknown(DWORD error) {
  return error == static_cast<DWORD>(CERT_E_REVOCATION_FAILURE) ||
         error == static_cast<DWORD>(CRYPT_E_NO_REVOCATION_CHECK) ||
         error == static_cast<DWORD>(CRYPT_E_REVOCATION_OFFLINE);
}

// The server's chain as the system sees it: built from the server's
// certificates (and the publisher's root, when given), checked for time,
// revocation where the system can reach a revocation server, the root and
// the SSL policy with the host name.
TlsPeer CheckChain(PCCERT_CONTEXT server, const std::string& host, const TlsSettings& settings) {
  CertificateHolder root(settings.trustedRootPem.empty() ? nullptr
                                                         : ReadRoot(settings.trustedRootPem));
  StoreHolder extra(CRYPT32(CertOpenStore)(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  StoreHolder own(CRYPT32(CertOpenStore)(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (extra.Get() && server->hCertStore) CRYPT32(CertAddStoreToCollection)(extra.Get(), server->hCertStore, 0, 0);
  if (extra.Get() && own.Get() && root.Get()) {
    CRYPT32(CertAddCertificateContextToStore)(own.Get(), root.Get(), CERT_STORE_ADD_ALWAYS, nullptr);
    CRYPT32(CertAddStoreToCollection)(extra.Get(), own.Get(), 0, 0);
  }

  LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH),
                    const_cast<LPSTR>(szOID_SERVER_GATED_CRYPTO),
                    const_cast<LPSTR>(szOID_SGC_NETSCAPE)};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  para.RequestedUsage.Usage.cUsageIdentifier = 3;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  ChainHolder chain;
  if (!CRYPT32(CertGetCertificateChain)(nullptr, server, nullptr, extra.Get(), &para,
                               CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr,
                               chain.Out()))
    throw MakeTlsError(TlsFailure::kOtherCertificate, static_cast<long>(GetLastError()), "");
  DWORD status = chain.Get()->TrustStatus.dwErrorStatus;

  TlsPeer peer;
  peer.subject = NameOf(server, 0);
  peer.issuer = NameOf(server, CERT_NAME_ISSUER_FLAG);
  peer.notAfter = UnixSeconds(server->pCertInfo->NotAfter);
  constexpr DWORD kRevocationUnknown =
      CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
  peer.revocation = (status & kRevocationUnknown)
                        ? "not checked (no revocation server named, or none reachable)"
                        : "checked";
  const bool revocationUnknown = (status & kRevocationUnknown) != 0;
  if (revocationUnknown && settings.note)
    settings.note("TLS: the revocation of the server's certificate could not be checked (no "
                  "revocation server named, or none reachable); going on without it");
  status &= ~kRevocationUnknown;

  if (status & CERT_TRUST_IS_REVOKED) throw MakeTlsError(TlsFailure::kRevoked, CRYPT_E_REVOKED, "");
  if (status & (CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_NOT_TIME_NESTED))
    throw MakeTlsError(TlsFailure::kExpired, CERT_E_EXPIRED, "");
  if (root.Get()) {
    // Only the publisher's root: the chain must end in it, whatever the
    // system trusts besides. It is compared as a whole, byte for byte:
    // CertCompareCertificate looks at the issuer and serial number only,
    // which anyone can copy into a certificate of their own key.
    const CERT_SIMPLE_CHAIN* simple = chain.Get()->rgpChain[0];
    const PCCERT_CONTEXT top = simple->rgpElement[simple->cElement - 1]->pCertContext;
    const PCCERT_CONTEXT pinned = root.Get();
    if (top->cbCertEncoded != pinned->cbCertEncoded ||
        std::memcmp(top->pbCertEncoded, pinned->pbCertEncoded, pinned->cbCertEncoded) != 0)
      throw MakeTlsError(TlsFailure::kUntrustedRoot, CERT_E_UNTRUSTEDROOT, "");
    status &= ~CERT_TRUST_IS_UNTRUSTED_ROOT;
  }
  if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN))
    throw MakeTlsError(TlsFailure::kUntrustedRoot, CERT_E_UNTRUSTEDROOT, "");

  const std::wstring name = Wide(host);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = root.Get() ? kIgnoreUnknownCa : 0;
  ssl.pwszServerName = const_cast<wchar_t*>(name.c_str());
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS verdict{};
  verdict.cbSize = sizeof verdict;
  // The policy judges a chain built without the revocation check, which
  // was made above: some chain engines report an unknown revocation status
  // there before the name, whatever the flags say.
  ChainHolder plain;
  if (!CRYPT32(CertGetCertificateChain)(nullptr, server, nullptr, extra.Get(), &para, 0, nullptr,
                               plain.Out()))
    throw MakeTlsError(TlsFailure::kOtherCertificate, static_cast<long>(GetLastError()), "");
  if (!CRYPT32(CertVerifyCertificateChainPolicy)(CERT_CHAIN_POLICY_SSL, plain.Get(), &policy, &verdict))
    throw MakeTlsError(TlsFailure::kOtherCertificate, static_cast<long>(GetLastError()), "");
  if (verdict.dwError != 0 && !(revocationUnknown && IsRevocationUnknown(verdict.dwError)))
    throw MakeTlsError(FailureOfPolicy(verdict.dwError), static_cast<long>(verdict.dwError), "");
  if (status != 0)
    throw MakeTlsError(TlsFailure::kOtherCertificate, static_cast<long>(status), "");
  peer.nameMatches = true;
  return peer;
}

class SchannelConnection : public Connection {
 public:
  SchannelConnection(std::unique_ptr<Connection> inner, const std::string& host,
                     const TlsSettings& settings, const TlsWaits& waits)
      : inner_(std::move(inner)), host_(Wide(host)), readMs_(waits.readMs), clock_(waits.clock) {
    try {
      Open(host, settings, waits.handshakeMs);
    } catch (...) {
      Release();
      throw;
    }
  }

  ~SchannelConnection() override { Release(); }

 private:
  void Release() {
    if (haveContext_) Sspi()->DeleteSecurityContext(&context_);
    if (haveCredentials_) Sspi()->FreeCredentialsHandle(&credentials_);
    haveContext_ = haveCredentials_ = false;
  }

  void Open(const std::string& host, const TlsSettings& settings, int handshakeMs) {
    AcquireCredentials();
    // The chain check below may wait for a revocation server: that is not
    // the server's time, so only the handshake's own waits are bounded.
    WaitBudget handshake(handshakeMs, clock_);
    Handshake(true, handshake);
    TlsPeer peer;
    {
      PCCERT_CONTEXT server = nullptr;
      const SECURITY_STATUS got =
          Sspi()->QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server);
      if (got != SEC_E_OK || !server)
        throw MakeTlsError(TlsFailure::kHandshake, static_cast<long>(got), "");
      CertificateHolder held(server);
      peer = CheckChain(server, host, settings);
    }
    SecPkgContext_ConnectionInfo info{};
    Sspi()->QueryContextAttributesW(&context_, SECPKG_ATTR_CONNECTION_INFO, &info);
    peer.protocol = ProtocolName(info.dwProtocol);
    if (peer.protocol.empty())
      throw MakeTlsError(TlsFailure::kHandshake, static_cast<long>(info.dwProtocol),
                         "(TLS 1.2 of nieuwer vereist)");
    if (Sspi()->QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK)
      throw MakeTlsError(TlsFailure::kHandshake, 0, "");
    if (settings.note) settings.note("TLS: " + PeerSummary(peer));
    if (settings.onPeer) settings.onPeer(peer);
  }

 public:
  void SendAll(std::string_view data) override {
    std::vector<char> record(sizes_.cbHeader + sizes_.cbMaximumMessage + sizes_.cbTrailer);
    while (!data.empty()) {
      const size_t n = std::min<size_t>(data.size(), sizes_.cbMaximumMessage);
      std::memcpy(record.data() + sizes_.cbHeader, data.data(), n);
      SecBuffer buffers[4] = {
          {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
          {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + sizes_.cbHeader},
          {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + n},
          {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
      const SECURITY_STATUS status = Sspi()->EncryptMessage(&context_, 0, &desc, 0);
      if (status != SEC_E_OK) throw MakeTlsError(TlsFailure::kHandshake, status, "");
      inner_->SendAll(std::string_view(
          record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer));
      data.remove_prefix(n);
    }
  }

  size_t Receive(char* buffer, size_t capacity, int waitMs) override {
    // waitMs bounds the whole call: a record sent a byte at a time must not
    // make each byte a new wait.
    WaitBudget budget(waitMs, clock_);
    for (;;) {
      if (plainAt_ < plain_.size()) {
        const size_t n = std::min(capacity, plain_.size() - plainAt_);
        std::memcpy(buffer, plain_.data() + plainAt_, n);
        plainAt_ += n;
        return n;
      }
      if (closed_) return 0;
      if (!incoming_.empty() && !needMore_) {
        Decrypt(budget);
        continue;
      }
      // Only close_notify (SEC_I_CONTEXT_EXPIRED) ends the stream: a bare
      // TCP close may have cut the answer, and without a length nothing
      // else would show it.
      if (!ReceiveMore(budget.NextWait())) throw ConnectionClosedGracefully();
    }
  }

 private:
  void AcquireCredentials() {
    // TLS 1.2 and newer where the system knows SCH_CREDENTIALS; the older
    // form, with TLS 1.2 and 1.3 asked by name, where it does not.
    TLS_PARAMETERS parameters{};
    parameters.grbitDisabledProtocols =
        static_cast<DWORD>(~(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT));
    SCH_CREDENTIALS modern{};
    modern.dwVersion = SCH_CREDENTIALS_VERSION;
    modern.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS |
                     SCH_USE_STRONG_CRYPTO;
    modern.cTlsParameters = 1;
    modern.pTlsParameters = &parameters;
    TimeStamp expiry;
    SECURITY_STATUS status = Sspi()->AcquireCredentialsHandleW(
        nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &modern,
        nullptr, nullptr, &credentials_, &expiry);
    for (DWORD protocols : {static_cast<DWORD>(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT),
                            static_cast<DWORD>(SP_PROT_TLS1_2_CLIENT)}) {
      if (status == SEC_E_OK) break;
      SCHANNEL_CRED older{};
      older.dwVersion = SCHANNEL_CRED_VERSION;
      older.grbitEnabledProtocols = protocols;
      older.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
      status = Sspi()->AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W),
                                         SECPKG_CRED_OUTBOUND, nullptr, &older, nullptr, nullptr,
                                         &credentials_, &expiry);
    }
    if (status != SEC_E_OK) throw MakeTlsError(TlsFailure::kHandshake, status, "");
    haveCredentials_ = true;
  }

  // Appends what the server sends next; false once it has closed.
  bool ReceiveMore(int waitMs) {
    char block[kReceiveBlock];
    const size_t n = inner_->Receive(block, sizeof block, waitMs);
    if (n == 0) return false;
    incoming_.append(block, n);
    needMore_ = false;
    return true;
  }

  void SendToken(SecBuffer& token) {
    if (token.cbBuffer > 0 && token.pvBuffer) {
      const std::string bytes(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
      Sspi()->FreeContextBuffer(token.pvBuffer);
      token.pvBuffer = nullptr;
      inner_->SendAll(bytes);
    } else if (token.pvBuffer) {
      Sspi()->FreeContextBuffer(token.pvBuffer);
      token.pvBuffer = nullptr;
    }
  }

  // The handshake from its start (first) or on from incoming_ (the server
  // asking for more after the connection was made), its waits within budget.
  void Handshake(bool first, WaitBudget& budget) {
    constexpr DWORD kFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                             ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                             ISC_REQ_EXTENDED_ERROR | ISC_REQ_MANUAL_CRED_VALIDATION;
    ULONG attributes = 0;
    if (first) {
      SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
      SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
      const SECURITY_STATUS status = Sspi()->InitializeSecurityContextW(
          &credentials_, nullptr, const_cast<wchar_t*>(host_.c_str()), kFlags, 0, 0, nullptr, 0,
          &context_, &outDesc, &attributes, nullptr);
      if (status != SEC_I_CONTINUE_NEEDED && status != SEC_E_OK) {
        if (out.pvBuffer) Sspi()->FreeContextBuffer(out.pvBuffer);
        throw MakeTlsError(TlsFailure::kHandshake, status, "");
      }
      haveContext_ = true;
      SendToken(out);
      if (status == SEC_E_OK) return;
      needMore_ = true;
    }
    for (;;) {
      if (incoming_.empty() || needMore_) {
        if (!ReceiveMore(std::min(readMs_, budget.NextWait()))) throw ConnectionClosedGracefully();
      }
      SecBuffer in[2] = {{static_cast<unsigned long>(incoming_.size()), SECBUFFER_TOKEN,
                          incoming_.data()},
                         {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
      SecBuffer out[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
      SecBufferDesc outDesc{SECBUFFER_VERSION, 2, out};
      const SECURITY_STATUS status = Sspi()->InitializeSecurityContextW(
          &credentials_, &context_, const_cast<wchar_t*>(host_.c_str()), kFlags, 0, 0, &inDesc, 0,
          nullptr, &outDesc, &attributes, nullptr);
      if (status == SEC_E_INCOMPLETE_MESSAGE) {
        needMore_ = true;
        SendToken(out[0]);
        if (out[1].pvBuffer) Sspi()->FreeContextBuffer(out[1].pvBuffer);
        continue;
      }
      // A failure sends its alert, when Schannel made one, before it is told.
      SendToken(out[0]);
      if (out[1].pvBuffer) Sspi()->FreeContextBuffer(out[1].pvBuffer);
      if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
        incoming_.erase(0, incoming_.size() - in[1].cbBuffer);
      else
        incoming_.clear();
      needMore_ = incoming_.empty();
      if (status == SEC_E_OK) return;
      if (status == SEC_I_CONTINUE_NEEDED || status == SEC_I_INCOMPLETE_CREDENTIALS) continue;
      throw MakeTlsError(TlsFailure::kHandshake, status, "");
    }
  }

  void Decrypt(WaitBudget& budget) {
    // The record's type, in the clear before DecryptMessage works on it in
    // place (TLS 1.2; TLS 1.3 shows every record as application data).
    const bool alert = static_cast<unsigned char>(incoming_[0]) == kAlertRecord;
    SecBuffer buffers[4] = {
        {static_cast<unsigned long>(incoming_.size()), SECBUFFER_DATA, incoming_.data()},
        {0, SECBUFFER_EMPTY, nullptr},
        {0, SECBUFFER_EMPTY, nullptr},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = Sspi()->DecryptMessage(&context_, &desc, 0, nullptr);
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      needMore_ = true;
      return;
    }
    if (status != SEC_E_OK && status != SEC_I_CONTEXT_EXPIRED && status != SEC_I_RENEGOTIATE)
      throw NetworkError(MakeTlsError(TlsFailure::kHandshake, status, "").what());
    std::string plain;
    std::string extra;
    for (const SecBuffer& b : buffers) {
      if (b.BufferType == SECBUFFER_DATA && b.cbBuffer > 0)
        plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
      if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer > 0)
        extra.assign(incoming_.data() + incoming_.size() - b.cbBuffer, b.cbBuffer);
    }
    plain_ = std::move(plain);
    plainAt_ = 0;
    incoming_ = std::move(extra);
    needMore_ = incoming_.empty();
    // The server's close_notify is SEC_I_CONTEXT_EXPIRED. Some providers
    // (Wine's) accept it as SEC_E_OK without data instead; an alert that
    // passes without an error is a warning, and the only warning a server
    // sends us after the handshake is the end of its stream. Records are
    // authenticated, so nobody on the line can make one.
    if (status == SEC_I_CONTEXT_EXPIRED || (status == SEC_E_OK && alert && plain_.empty())) {
      closed_ = true;
    } else if (status == SEC_I_RENEGOTIATE) {
      // Messages of the handshake after it (TLS 1.3 session tickets, a key
      // update): Schannel takes them through the handshake call.
      needMore_ = false;
      if (!incoming_.empty()) Handshake(false, budget);
      needMore_ = incoming_.empty();
    }
  }

  std::unique_ptr<Connection> inner_;
  std::wstring host_;
  int readMs_;
  TransferPace::Clock clock_;
  CredHandle credentials_{};
  CtxtHandle context_{};
  bool haveCredentials_ = false;
  bool haveContext_ = false;
  SecPkgContext_StreamSizes sizes_{};
  std::string incoming_;  // encrypted bytes not yet decrypted
  bool needMore_ = false; // incoming_ holds no whole record
  std::string plain_;     // decrypted bytes not yet handed out
  size_t plainAt_ = 0;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Connection> StartTls(std::unique_ptr<Connection> inner, const std::string& host,
                                     const TlsSettings& settings, const TlsWaits& waits) {
  return std::make_unique<SchannelConnection>(std::move(inner), host, settings, waits);
}

}  // namespace platform
