#include "tools/setuptool/file_sha256.h"

#include <vector>

#include "platform/base/error.h"
#include "platform/signature/openssl_keys.h"
#include "zipformat/byte_source.h"

namespace tools {

std::string FileSha256(const std::string& path) {
  zipformat::InputFile file(path);
  platform::Sha256 sha;
  std::vector<char> buffer(1 << 16);
  for (uint64_t at = 0; at < file.Size();) {
    const size_t n = file.ReadAt(at, buffer.data(), buffer.size());
    if (n == 0) throw platform::SetupError("cannot read " + path);
    sha.Update(buffer.data(), n);
    at += n;
  }
  const platform::Sha256Digest digest = sha.Finish();
  return platform::HexText(digest.data(), digest.size());
}

}  // namespace tools
