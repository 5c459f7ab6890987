#pragma once
// Checking an archive against the publisher's public key. The walk over the
// file is shared; the cryptography is the platform's: CNG on Windows,
// OpenSSL on the build machine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/byte_source.h"
#include "platform/signature/signature_layout.h"

enum class SignatureVerdict {
  Valid,
  NotSigned,   // no end record with a signature comment at the very end
  OtherKey,    // signed, but by a key other than the one given
  Changed,     // the signature does not fit the bytes: changed on the way
  Unreadable,  // the file or the system's cryptography failed us
};

// One verification: SHA-256 fed in pieces, then ECDSA P-256 on the digest.
class SignatureCrypto {
 public:
  virtual ~SignatureCrypto() = default;
  virtual void Update(const uint8_t* data, size_t n) = 0;
  // Finishes the hash; true when `signature` is valid for it.
  virtual bool FinishAndVerify(const EcSignature& signature) = 0;
};

// Reads the archive once, in pieces, never whole.
SignatureVerdict VerifyArchive(ByteSource& archive, const PublicKeyP256& key,
                               SignatureCrypto& crypto);

// VerifyArchive of the file at `path` (UTF-8) with the platform's
// cryptography. Never throws: a failure of its own is Unreadable.
SignatureVerdict VerifyArchiveFile(const std::string& path, const PublicKeyP256& key);

// English, for the publisher's tool: "signed by key ...", "is not signed" ...
std::string VerdictText(SignatureVerdict verdict);
