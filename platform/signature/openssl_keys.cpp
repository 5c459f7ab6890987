/*
 * Makes, reads and uses P-256 keys through OpenSSL, converting between its DER forms and the
 * fixed-size points and signatures that archives carry. Keys read from PEM files pass through
 * PublicHalf, which refuses other curves and derives the key's id; KeyFromPoint goes the other way
 * for verification. Signing and verifying both work on a finished SHA-256 digest, so a Sha256 is
 * fed first and finished once.
 */
#include "platform/signature/openssl_keys.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/error.h"

namespace platform {

namespace {

// Reports the oldest queued OpenSSL error and drops the rest, so that a later failure does not
// show a stale reason. With an empty queue the text stands alone.
[[noreturn]] void Fail(const std::string& what) {
  const unsigned long code = ERR_get_error();
  char detail[256] = "";
  if (code != 0) ERR_error_string_n(code, detail, sizeof detail);
  ERR_clear_error();
  throw SetupError(code != 0 ? what + " (" + detail + ")" : what);
}

// unique_ptr skips its deleter for null, so fclose never gets a null file.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

struct ContextFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;

struct SigFree {
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
using Sig = std::unique_ptr<ECDSA_SIG, SigFree>;

File OpenForReading(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) throw SetupError("Cannot open " + path + ": " + std::strerror(errno));
  return f;
}

// The key's public half as we carry it, or nothing unless it is P-256.
std::optional<PublicKeyP256> PublicHalf(EVP_PKEY* key) {
  // Given a null pointer, i2d_PUBKEY allocates the buffer itself, and it has to go back through
  // OPENSSL_free.
  unsigned char* der = nullptr;
  const int len = i2d_PUBKEY(key, &der);
  if (len < 0) return std::nullopt;
  std::vector<uint8_t> bytes(der, der + len);
  OPENSSL_free(der);
  const size_t prefix = kP256PublicKeyPrefix.size();
  // The DER head names the curve and the point format, so a matching head and length are what
  // prove the key is P-256.
  if (bytes.size() != prefix + sizeof(EcPoint) ||
      !std::equal(kP256PublicKeyPrefix.begin(), kP256PublicKeyPrefix.end(), bytes.begin()))
    return std::nullopt;
  PublicKeyP256 pub;
  std::copy(bytes.begin() + prefix, bytes.end(), pub.point.begin());
  // The id is taken over the point as the wire writes it: 04 || X || Y.
  Sha256 hash;
  // Starts one byte early to take in the prefix's last byte, the 04: 1 + 64 = 65 bytes.
  hash.Update(bytes.data() + prefix - 1, 1 + sizeof(EcPoint));
  const Sha256Digest digest = hash.Finish();
  // The id is the leading part of the digest, as many bytes as the id holds.
  std::copy_n(digest.begin(), pub.id.size(), pub.id.begin());
  return pub;
}

Key KeyFromPoint(const EcPoint& point) {
  std::vector<uint8_t> der(kP256PublicKeyPrefix.begin(), kP256PublicKeyPrefix.end());
  der.insert(der.end(), point.begin(), point.end());
  // d2i_PUBKEY moves the pointer it is given, hence a separate variable.
  const unsigned char* p = der.data();
  Key key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
  if (!key) Fail("The public key is not a point of P-256");
  return key;
}

class OpenSslCrypto : public SignatureCrypto {
 public:
  // One object serves one verification, because FinishAndVerify ends the hash.
  explicit OpenSslCrypto(const PublicKeyP256& key) : key_(KeyFromPoint(key.point)) {}

  void Update(const uint8_t* data, size_t n) override { hash_.Update(data, n); }

  bool FinishAndVerify(const EcSignature& signature) override {
    const Sha256Digest digest = hash_.Finish();
    // CNG and the archive carry r || s; OpenSSL wants the DER form.
    Sig sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
    BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
    // On success ECDSA_SIG_set0 takes over r and s, and `sig` frees them. They are freed by hand
    // only when that did not happen; BN_free accepts null.
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
      BN_free(r);
      BN_free(s);
      Fail("Out of memory");
    }
    unsigned char* der = nullptr;
    const int len = i2d_ECDSA_SIG(sig.get(), &der);
    if (len < 0) Fail("Cannot encode the signature");
    Context ctx(EVP_PKEY_CTX_new(key_.get(), nullptr));
    // EVP_PKEY_verify returns 1 for a valid signature, 0 for a mismatch and a negative value for
    // other errors, so a plain truth test would let errors pass as valid.
    const bool valid = ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
                       EVP_PKEY_verify(ctx.get(), der, static_cast<size_t>(len), digest.data(),
                                       digest.size()) == 1;
    OPENSSL_free(der);
    // A rejected signature can leave errors queued, which a later Fail would report as its own.
    ERR_clear_error();
    return valid;
  }

 private:
  Key key_;
  Sha256 hash_;
};

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    // The destructor does not run after a throw from the constructor, so the context is freed
    // here; null is allowed.
    EVP_MD_CTX_free(context_);
    Fail("Cannot start SHA-256");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::Update(const void* data, size_t n) {
  if (EVP_DigestUpdate(context_, data, n) != 1) Fail("SHA-256 failed");
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest;
  unsigned int len = 0;
  // Finalizing ends the context's use: without a new init it takes no more data.
  if (EVP_DigestFinal_ex(context_, digest.data(), &len) != 1 || len != digest.size())
    Fail("SHA-256 failed");
  return digest;
}

void GenerateKeyPair(const std::string& privatePath, const std::string& publicPath) {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key) Fail("Cannot make a P-256 key");
  // O_EXCL makes the test for an existing file and its creation one step, and mode 0600 applies
  // from the moment the file exists.
  const int fd = open(privatePath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0)
    throw SetupError("Cannot create " + privatePath + ": " + std::strerror(errno) +
                     (errno == EEXIST ? " (a key is never overwritten)" : ""));
  // On success the FILE owns the descriptor and fclose closes it; only when fdopen fails is it
  // closed by hand.
  File priv(fdopen(fd, "wb"));
  if (!priv) {
    close(fd);
    throw SetupError("Cannot write " + privatePath);
  }
  // No cipher is passed, so the PEM text is not encrypted. The flush brings write errors out here,
  // since FileCloser ignores the result of fclose.
  if (PEM_write_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      std::fflush(priv.get()) != 0)
    Fail("Cannot write " + privatePath);
  // Unlike the private key file, an existing public key file is replaced.
  File pub(std::fopen(publicPath.c_str(), "wb"));
  if (!pub) throw SetupError("Cannot create " + publicPath + ": " + std::strerror(errno));
  if (PEM_write_PUBKEY(pub.get(), key.get()) != 1 || std::fflush(pub.get()) != 0)
    Fail("Cannot write " + publicPath);
}

PublicKeyP256 ReadPublicKeyFile(const std::string& path) {
  File f = OpenForReading(path);
  Key key(PEM_read_PUBKEY(f.get(), nullptr, nullptr, nullptr));
  if (!key) Fail(path + " holds no PEM public key");
  const std::optional<PublicKeyP256> pub = PublicHalf(key.get());
  if (!pub) throw SetupError(path + " is not a P-256 (prime256v1) public key");
  return *pub;
}

PrivateKeyP256 PrivateKeyP256::ReadFile(const std::string& path) {
  File f = OpenForReading(path);
  Key key(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
  if (!key) Fail(path + " holds no PEM private key");
  // The public half comes from the private key itself, so signing needs no public key file.
  const std::optional<PublicKeyP256> pub = PublicHalf(key.get());
  if (!pub) throw SetupError(path + " is not a P-256 (prime256v1) private key");
  // release() hands the key to the new object, whose destructor frees it.
  return PrivateKeyP256(key.release(), *pub);
}

PrivateKeyP256::~PrivateKeyP256() { EVP_PKEY_free(key_); }

PrivateKeyP256::PrivateKeyP256(PrivateKeyP256&& other) noexcept
    : key_(other.key_), public_(other.public_) {
  // Leaves the moved-from object with null, which EVP_PKEY_free ignores; otherwise the key would
  // be freed twice.
  other.key_ = nullptr;
}

EcSignature PrivateKeyP256::Sign(const Sha256Digest& digest) const {
  Context ctx(EVP_PKEY_CTX_new(key_, nullptr));
  unsigned char der[128];
  // Goes in as the room available and comes back as the length used. A P-256 signature in DER
  // takes at most 72 bytes.
  size_t len = sizeof der;
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_sign(ctx.get(), der, &len, digest.data(), digest.size()) != 1)
    Fail("Cannot sign");
  const unsigned char* p = der;
  Sig sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(len)));
  if (!sig) Fail("Cannot read the signature back");
  EcSignature raw;
  // Pads with leading zeros to 32 bytes: an r of 31 bytes gets one zero in front, so s starts at
  // byte 32 whatever the values.
  if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), raw.data(), 32) != 32 ||
      BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), raw.data() + 32, 32) != 32)
    Fail("The signature does not fit P-256");
  return raw;
}

std::unique_ptr<SignatureCrypto> OpenSslVerifier(const PublicKeyP256& key) {
  return std::make_unique<OpenSslCrypto>(key);
}

SignatureVerdict VerifyArchiveWithSystem(zipformat::ByteSource& archive,
                                         std::string_view publishedName, const PublicKeyP256& key) {
  try {
    // Inside the try because building the key throws when OpenSSL does not accept the point.
    const std::unique_ptr<SignatureCrypto> crypto = OpenSslVerifier(key);
    return VerifyArchive(archive, publishedName, key, *crypto);
  } catch (const std::exception&) {
    return SignatureVerdict::kUnreadable;
  }
}

}  // namespace platform
