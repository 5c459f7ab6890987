// The wizard's check of a downloaded archive, with the system's
// cryptography (CNG): nothing of OpenSSL, and no private key, in Setup.exe.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "engine/file_system.h"
#include "platform/signature/archive_verify.h"

namespace {

constexpr NTSTATUS kStatusSuccess = 0;

bool Succeeded(NTSTATUS status) { return status >= 0; }

class Provider {
 public:
  explicit Provider(LPCWSTR algorithm) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, 0))) handle_ = nullptr;
  }
  ~Provider() {
    if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class CngCrypto : public SignatureCrypto {
 public:
  explicit CngCrypto(const PublicKeyP256& key)
      : ecdsa_(BCRYPT_ECDSA_P256_ALGORITHM), sha256_(BCRYPT_SHA256_ALGORITHM) {
    ok_ = ecdsa_.get() && sha256_.get() && ImportKey(key) && StartHash();
  }
  ~CngCrypto() override {
    if (hash_) BCryptDestroyHash(hash_);
    if (key_) BCryptDestroyKey(key_);
  }
  CngCrypto(const CngCrypto&) = delete;
  CngCrypto& operator=(const CngCrypto&) = delete;

  bool Ready() const { return ok_; }

  void Update(const uint8_t* data, size_t n) override {
    // The pieces are far below 4 GiB; the loop keeps ULONG honest anyway.
    while (ok_ && n > 0) {
      const ULONG step = static_cast<ULONG>(std::min<size_t>(n, 1u << 30));
      ok_ = Succeeded(BCryptHashData(hash_, const_cast<PUCHAR>(data), step, 0));
      data += step;
      n -= step;
    }
  }

  bool FinishAndVerify(const EcSignature& signature) override {
    UCHAR digest[32];
    if (!ok_ || !Succeeded(BCryptFinishHash(hash_, digest, sizeof digest, 0))) return false;
    // CNG takes the signature as r || s, as the archive carries it. Only
    // plain success counts: STATUS_INVALID_SIGNATURE is an error status.
    return BCryptVerifySignature(key_, nullptr, digest, sizeof digest,
                                 const_cast<PUCHAR>(signature.data()),
                                 static_cast<ULONG>(signature.size()), 0) == kStatusSuccess;
  }

 private:
  bool ImportKey(const PublicKeyP256& key) {
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.point.size());
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::copy_n(reinterpret_cast<const UCHAR*>(&header), sizeof header, blob.begin());
    std::copy(key.point.begin(), key.point.end(), blob.begin() + sizeof header);
    return Succeeded(BCryptImportKeyPair(ecdsa_.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &key_,
                                         blob.data(), static_cast<ULONG>(blob.size()), 0));
  }

  bool StartHash() {
    // Windows 7 wants the hash object's memory from the caller.
    DWORD objectLength = 0;
    ULONG got = 0;
    if (!Succeeded(BCryptGetProperty(sha256_.get(), BCRYPT_OBJECT_LENGTH,
                                     reinterpret_cast<PUCHAR>(&objectLength), sizeof objectLength,
                                     &got, 0)))
      return false;
    hashObject_.resize(objectLength);
    return Succeeded(BCryptCreateHash(sha256_.get(), &hash_, hashObject_.data(),
                                      static_cast<ULONG>(hashObject_.size()), nullptr, 0, 0));
  }

  Provider ecdsa_;
  Provider sha256_;
  BCRYPT_KEY_HANDLE key_ = nullptr;
  std::vector<UCHAR> hashObject_;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool ok_ = false;
};

}  // namespace

SignatureVerdict VerifyArchiveFile(const std::string& path, const PublicKeyP256& key) {
  try {
    InputFile archive(path);
    CngCrypto crypto(key);
    if (!crypto.Ready()) return SignatureVerdict::Unreadable;
    return VerifyArchive(archive, key, crypto);
  } catch (const std::exception&) {
    return SignatureVerdict::Unreadable;
  }
}
