// The wizard's check and digest of a downloaded archive, with the system's
// cryptography (CNG): nothing of OpenSSL, and no private key, in Setup.exe.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/system_library.h"
#include "platform/signature/archive_digest.h"
#include "platform/signature/archive_verify.h"

namespace platform {

namespace {

constexpr NTSTATUS kStatusSuccess = 0;

// Warnings and errors have the top bit set and so are negative; informational codes pass here. The
// verdict on a signature compares with kStatusSuccess instead.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// bcrypt.dll is not a known DLL: it is loaded from the system folder at run
// time, never resolved as a static import from beside the program.
struct Cng {
  // Taking the types from the SDK's declarations keeps parameters and calling convention right.
  // LoadCng fills these members by position, so a new one goes at the same place in both lists,
  // and into Complete().
  decltype(&::BCryptOpenAlgorithmProvider) BCryptOpenAlgorithmProvider;
  decltype(&::BCryptCloseAlgorithmProvider) BCryptCloseAlgorithmProvider;
  decltype(&::BCryptGetProperty) BCryptGetProperty;
  decltype(&::BCryptCreateHash) BCryptCreateHash;
  decltype(&::BCryptHashData) BCryptHashData;
  decltype(&::BCryptFinishHash) BCryptFinishHash;
  decltype(&::BCryptDestroyHash) BCryptDestroyHash;
  decltype(&::BCryptImportKeyPair) BCryptImportKeyPair;
  decltype(&::BCryptDestroyKey) BCryptDestroyKey;
  decltype(&::BCryptVerifySignature) BCryptVerifySignature;

  bool Complete() const {
    return BCryptOpenAlgorithmProvider && BCryptCloseAlgorithmProvider && BCryptGetProperty &&
           BCryptCreateHash && BCryptHashData && BCryptFinishHash && BCryptDestroyHash &&
           BCryptImportKeyPair && BCryptDestroyKey && BCryptVerifySignature;
  }
};

// Null when the system lacks any of the functions.
const Cng* LoadCng() {
  // Looked up once, on first use; a missing function stays missing for the life of the process.
  // Being static, the table outlives the objects below, which hold references to it.
  static const Cng cng = [] {
// One name gives both the pointer type and the exported name, so the two cannot drift apart.
#define CNG_FUNCTION(name) SystemFunction<decltype(&::name)>(L"bcrypt.dll", #name)
    return Cng{CNG_FUNCTION(BCryptOpenAlgorithmProvider),
               CNG_FUNCTION(BCryptCloseAlgorithmProvider),
               CNG_FUNCTION(BCryptGetProperty),
               CNG_FUNCTION(BCryptCreateHash),
               CNG_FUNCTION(BCryptHashData),
               CNG_FUNCTION(BCryptFinishHash),
               CNG_FUNCTION(BCryptDestroyHash),
               CNG_FUNCTION(BCryptImportKeyPair),
               CNG_FUNCTION(BCryptDestroyKey),
               CNG_FUNCTION(BCryptVerifySignature)};
#undef CNG_FUNCTION
  }();
  return cng.Complete() ? &cng : nullptr;
}

// Owns one CNG algorithm handle. A failed opening does not throw but leaves get() null, so the
// owner must test it before use.
class Provider {
 public:
  Provider(const Cng& cng, LPCWSTR algorithm) : cng_(cng) {
    if (!Succeeded(cng_.BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, 0)))
      handle_ = nullptr;
  }
  ~Provider() {
    if (handle_) cng_.BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  const Cng& cng_;
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// A SHA-256 hash object; Ready() is false when the system would not make one.
class CngHash {
 public:
  // The order of the test matters: Start() needs an open provider and is skipped without one.
  explicit CngHash(const Cng& cng) : cng_(cng), sha256_(cng, BCRYPT_SHA256_ALGORITHM) {
    ok_ = sha256_.get() && Start();
  }
  // This body runs before the members are destroyed, so the hash goes while its memory in
  // hashObject_ and its provider still exist.
  ~CngHash() {
    if (hash_) cng_.BCryptDestroyHash(hash_);
  }
  CngHash(const CngHash&) = delete;
  CngHash& operator=(const CngHash&) = delete;

  bool Ready() const { return ok_; }

  // A failed step clears ok_ for good: later calls do nothing and Finish() returns false. Callers
  // may therefore feed all their data and look at the outcome once, at the end.
  void Update(const void* bytes, size_t n) {
    const UCHAR* data = static_cast<const UCHAR*>(bytes);
    // The pieces are far below 4 GiB; the loop keeps ULONG honest anyway.
    while (ok_ && n > 0) {
      // At most 1 GiB a step, which fits a ULONG: 2.5 GiB would go in as 1, 1 and 0.5 GiB.
      const ULONG step = static_cast<ULONG>(std::min<size_t>(n, 1u << 30));
      ok_ = Succeeded(cng_.BCryptHashData(hash_, const_cast<PUCHAR>(data), step, 0));
      data += step;
      n -= step;
    }
  }

  // Call it once, after the last Update(): the hash is created without the reusable flag, so CNG
  // takes no more data for it afterwards. On false the digest must not be used.
  bool Finish(Sha256Digest& digest) {
    return ok_ && Succeeded(cng_.BCryptFinishHash(hash_, digest.data(),
                                                  static_cast<ULONG>(digest.size()), 0));
  }

 private:
  bool Start() {
    // Windows 7 wants the hash object's memory from the caller.
    DWORD objectLength = 0;
    ULONG got = 0;
    if (!Succeeded(cng_.BCryptGetProperty(sha256_.get(), BCRYPT_OBJECT_LENGTH,
                                          reinterpret_cast<PUCHAR>(&objectLength),
                                          sizeof objectLength, &got, 0)))
      return false;
    // CNG works inside this buffer until the hash is destroyed, so it must not be resized or moved
    // after this.
    hashObject_.resize(objectLength);
    return Succeeded(cng_.BCryptCreateHash(sha256_.get(), &hash_, hashObject_.data(),
                                           static_cast<ULONG>(hashObject_.size()), nullptr, 0, 0));
  }

  const Cng& cng_;
  Provider sha256_;
  std::vector<UCHAR> hashObject_;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool ok_ = false;
};

// Hashes what Update() is given and checks a signature against that digest with the one key
// imported at construction. Because the hash can be finished once, an object serves a single
// archive.
class CngCrypto : public SignatureCrypto {
 public:
  CngCrypto(const Cng& cng, const PublicKeyP256& key)
      : cng_(cng), ecdsa_(cng, BCRYPT_ECDSA_P256_ALGORITHM), hash_(cng) {
    // Importing the key needs the ECDSA provider, so it comes last and is skipped when an earlier
    // part failed.
    ok_ = ecdsa_.get() && hash_.Ready() && ImportKey(key);
  }
  // The key is released here, before the destruction of ecdsa_ closes the provider it was imported
  // through.
  ~CngCrypto() override {
    if (key_) cng_.BCryptDestroyKey(key_);
  }
  CngCrypto(const CngCrypto&) = delete;
  CngCrypto& operator=(const CngCrypto&) = delete;

  bool Ready() const { return ok_; }

  void Update(const uint8_t* data, size_t n) override { hash_.Update(data, n); }

  bool FinishAndVerify(const EcSignature& signature) override {
    Sha256Digest digest;
    // Without ok_ there may be no key at all, so setup that failed ends as a refused signature.
    if (!ok_ || !hash_.Finish(digest)) return false;
    // CNG takes the signature as r || s, as the archive carries it. Only
    // plain success counts: STATUS_INVALID_SIGNATURE is an error status.
    return cng_.BCryptVerifySignature(key_, nullptr, digest.data(),
                                      static_cast<ULONG>(digest.size()),
                                      const_cast<PUCHAR>(signature.data()),
                                      static_cast<ULONG>(signature.size()), 0) == kStatusSuccess;
  }

 private:
  bool ImportKey(const PublicKeyP256& key) {
    // CNG's public key blob is a header and then X and Y: 8 + 64 = 72 bytes. The point goes in as
    // stored, without the 04 byte that PEM files put before it.
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.point.size());
    // 32 is the length of one coordinate in bytes, not of the whole point.
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::copy_n(reinterpret_cast<const UCHAR*>(&header), sizeof header, blob.begin());
    std::copy(key.point.begin(), key.point.end(), blob.begin() + sizeof header);
    return Succeeded(cng_.BCryptImportKeyPair(ecdsa_.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &key_,
                                              blob.data(), static_cast<ULONG>(blob.size()), 0));
  }

  const Cng& cng_;
  Provider ecdsa_;
  CngHash hash_;
  BCRYPT_KEY_HANDLE key_ = nullptr;
  bool ok_ = false;
};

// The same hash behind the Sha256Hash interface; here a failure becomes an exception, as Finish()
// returns the digest itself and has no other way to report one.
class CngSha256 : public Sha256Hash {
 public:
  explicit CngSha256(const Cng& cng) : hash_(cng) {}
  bool Ready() const { return hash_.Ready(); }
  void Update(const void* data, size_t n) override { hash_.Update(data, n); }
  Sha256Digest Finish() override {
    Sha256Digest digest;
    if (!hash_.Finish(digest)) throw SetupError("The system could not compute a SHA-256");
    return digest;
  }

 private:
  CngHash hash_;
};

}  // namespace

std::unique_ptr<Sha256Hash> Sha256Hash::Make() {
  const Cng* cng = LoadCng();
  std::unique_ptr<CngSha256> sha;
  if (cng) sha = std::make_unique<CngSha256>(*cng);
  // Missing functions and a hash that could not be set up end in the same error, so a caller that
  // gets an object can use it at once.
  if (!sha || !sha->Ready()) throw SetupError("The system could not compute a SHA-256");
  return sha;
}

// Reports through the verdict alone: missing system functions, a failed setup and any standard
// exception on the way all become kUnreadable.
SignatureVerdict VerifyArchiveWithSystem(zipformat::ByteSource& archive,
                                         std::string_view publishedName, const PublicKeyP256& key) {
  try {
    const Cng* cng = LoadCng();
    if (!cng) return SignatureVerdict::kUnreadable;
    // Made anew for each call, since its hash cannot be used for a second archive.
    CngCrypto crypto(*cng, key);
    if (!crypto.Ready()) return SignatureVerdict::kUnreadable;
    return VerifyArchive(archive, publishedName, key, crypto);
  } catch (const std::exception&) {
    return SignatureVerdict::kUnreadable;
  }
}

}  // namespace platform
