/*
 * Hashes a byte source in pieces of 64 KiB and returns the digest as hex text.
 */
#include "platform/signature/archive_digest.h"

#include <vector>

#include "platform/base/error.h"

namespace platform {

std::string Sha256Text(zipformat::ByteSource& source) {
  const std::unique_ptr<Sha256Hash> sha = Sha256Hash::Make();
  std::vector<char> buffer(1 << 16);
  const uint64_t size = source.Size();
  for (uint64_t at = 0; at < size;) {
    const size_t n = source.ReadAt(at, buffer.data(), buffer.size());
    // A short read is fine, as `at` advances by n, but zero bytes would repeat this loop forever.
    if (n == 0) throw SetupError("The archive could not be read to its end");
    sha->Update(buffer.data(), n);
    at += n;
  }
  const Sha256Digest digest = sha->Finish();
  return HexText(digest.data(), digest.size());
}

}  // namespace platform
