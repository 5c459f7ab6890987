#pragma once
// The publisher's side of the signatures, on the build machine, with
// OpenSSL: key pairs, PEM key files, SHA-256 and ECDSA P-256. Keys are PEM
// files: the private key PKCS#8, the public key SubjectPublicKeyInfo, as
// `openssl` writes them. Errors throw SetupError with a text to print.
#include <memory>
#include <string>

#include "platform/signature/archive_verify.h"
#include "platform/signature/signature_layout.h"

typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace platform {

// Writes a new P-256 key pair. The private key file must not exist yet (a
// key is never overwritten) and is readable by its owner only.
void GenerateKeyPair(const std::string& privatePath, const std::string& publicPath);

PublicKeyP256 ReadPublicKeyFile(const std::string& path);

class PrivateKeyP256 {
 public:
  static PrivateKeyP256 ReadFile(const std::string& path);
  ~PrivateKeyP256();
  PrivateKeyP256(PrivateKeyP256&& other) noexcept;
  PrivateKeyP256& operator=(PrivateKeyP256&&) = delete;

  const PublicKeyP256& PublicKey() const { return public_; }
  EcSignature Sign(const Sha256Digest& digest) const;

 private:
  PrivateKeyP256(EVP_PKEY* key, const PublicKeyP256& publicKey) : key_(key), public_(publicKey) {}
  EVP_PKEY* key_;
  PublicKeyP256 public_;
};

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Update(const void* data, size_t n);
  Sha256Digest Finish();

 private:
  EVP_MD_CTX* context_;
};

// Verification with OpenSSL, as the wizard does it with CNG.
std::unique_ptr<SignatureCrypto> OpenSslVerifier(const PublicKeyP256& key);

}  // namespace platform
