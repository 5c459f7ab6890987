#pragma once
// The SHA-256 of a whole archive, as sha256sum prints it, with the
// platform's cryptography (CNG on Windows, OpenSSL on the build machine):
// what the wizard logs and records of each archive it installs, and what
// setuptool prints of a file, so that the two can be compared.
#include <memory>
#include <string>

#include "platform/signature/signature_layout.h"
#include "zipformat/byte_source.h"

namespace platform {

// SHA-256 fed in pieces.
class Sha256Hash {
 public:
  virtual ~Sha256Hash() = default;
  virtual void Update(const void* data, size_t n) = 0;
  virtual Sha256Digest Finish() = 0;
  // The platform's; throws SetupError when the system has none.
  static std::unique_ptr<Sha256Hash> Make();
};

// 64 lower-case hex digits of the SHA-256 of all of source, read in pieces,
// never whole. Throws SetupError when it cannot be read or hashed.
std::string Sha256Text(zipformat::ByteSource& source);

}  // namespace platform
