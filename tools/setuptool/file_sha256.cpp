/*
 * Opens a file as a byte source and returns the text digest computed over it.
 */
#include "tools/setuptool/file_sha256.h"

#include "platform/signature/archive_digest.h"
#include "zipformat/byte_source.h"

namespace tools {

std::string FileSha256(const std::string& path) {
  zipformat::InputFile file(path);
  return platform::Sha256Text(file);
}

}  // namespace tools
