#pragma once
// Checking an archive against the publisher's public key. The walk over the
// file is shared; the cryptography is the platform's: CNG on Windows,
// OpenSSL on the build machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zipformat/byte_source.h"
#include "platform/signature/signature_layout.h"

namespace platform {

enum class SignatureVerdict {
  kValid,
  kNotSigned,   // no end record with a signature comment at the very end
  kOtherKey,    // signed, but by a key other than the one given
  kChanged,     // the signature does not fit the name and bytes: changed on
                // the way, or signed for another name
  kUnreadable,  // the file or the system's cryptography failed us
};

// One verification: SHA-256 fed in pieces, then ECDSA P-256 on the digest.
class SignatureCrypto {
 public:
  virtual ~SignatureCrypto() = default;
  virtual void Update(const uint8_t* data, size_t n) = 0;
  // Finishes the hash; true when `signature` is valid for it.
  virtual bool FinishAndVerify(const EcSignature& signature) = 0;
};

// Whether `archive` is signed with `key` for the name it is published under
// ("main.zip"). Reads the archive once, in pieces, never whole. A name that
// cannot be published is never signed: Changed.
SignatureVerdict VerifyArchive(zipformat::ByteSource& archive, std::string_view publishedName,
                               const PublicKeyP256& key, SignatureCrypto& crypto);

// VerifyArchive with the platform's cryptography, through whatever handle
// the caller holds. Never throws: a failure of its own is Unreadable.
SignatureVerdict VerifyArchiveWithSystem(zipformat::ByteSource& archive,
                                         std::string_view publishedName, const PublicKeyP256& key);

// VerifyArchiveWithSystem of the file at `path` (UTF-8); a file that cannot
// be opened is Unreadable.
SignatureVerdict VerifyArchiveFile(const std::string& path, std::string_view publishedName,
                                   const PublicKeyP256& key);

// English, for the publisher's tool: "signed by key ...", "is not signed" ...
std::string VerdictText(SignatureVerdict verdict);

}  // namespace platform
