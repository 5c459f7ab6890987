// The build machine's SHA-256, for setuptool and the native tests.
#include "platform/signature/archive_digest.h"
#include "platform/signature/openssl_keys.h"

namespace platform {

namespace {

class OpenSslSha256 : public Sha256Hash {
 public:
  void Update(const void* data, size_t n) override { sha_.Update(data, n); }
  Sha256Digest Finish() override { return sha_.Finish(); }

 private:
  Sha256 sha_;
};

}  // namespace

std::unique_ptr<Sha256Hash> Sha256Hash::Make() { return std::make_unique<OpenSslSha256>(); }

}  // namespace platform
