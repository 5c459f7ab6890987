#pragma once
// Where the publisher's signature travels: in the archive comment, so the
// archive stays an ordinary ZIP file and the server serves nothing extra.
//
// A signed archive ends in its end-of-central-directory record, whose
// comment length is kCommentSize, and then the comment:
//   "MOLVENAR-SIG-2 " <key id, 16 hex digits> " " <r || s, 128 hex digits>
// ASCII only, lower-case hex. The signature (ECDSA P-256 over SHA-256)
// covers the name the archive is published under, one zero byte, and then
// every byte before the comment, the record's comment length included: an
// archive served under another name than it was signed for is refused. A
// name holds no zero byte, so the boundary is never in doubt. ASCII cannot
// hold a record signature, so a reader that looks for the end record from
// the back finds exactly the signed one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using EcPoint = std::array<uint8_t, 64>;      // X || Y, 32 bytes each, big-endian
using KeyId = std::array<uint8_t, 8>;         // first bytes of SHA-256(04 || X || Y)
using EcSignature = std::array<uint8_t, 64>;  // r || s, 32 bytes each, big-endian
using Sha256Digest = std::array<uint8_t, 32>;

struct PublicKeyP256 {
  EcPoint point;
  KeyId id;
};

struct SignatureComment {
  KeyId keyId;
  EcSignature signature;
};

constexpr std::string_view kSignatureMagic = "MOLVENAR-SIG-2 ";
// What every layout's mark begins with, the first (unnamed) one's too.
constexpr std::string_view kSignatureMarkFamily = "MOLVENAR-SIG-";
constexpr size_t kCommentSize = 160;
constexpr size_t kEndRecordLength = 22;
// The end record and the comment: the bytes to read to find a signature.
constexpr size_t kSignedTailSize = kEndRecordLength + kCommentSize;

// The DER prefix of a P-256 public key (SubjectPublicKeyInfo) in front of
// the uncompressed point 04 || X || Y: how PEM files carry the key.
constexpr std::array<uint8_t, 27> kP256PublicKeyPrefix = {
    0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01, 0x06,
    0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

// The bytes the signature covers before the archive's own: the published
// name and a zero byte. Nothing for a name that cannot be published: empty,
// with a zero byte, or with a folder separator in it.
std::optional<std::string> SignedNamePrefix(std::string_view publishedName);

std::string FormatSignatureComment(const SignatureComment& comment);
// The comment's parts, or nothing unless it is exactly that layout.
std::optional<SignatureComment> ParseSignatureComment(std::string_view comment);

// The signature of an archive, given its last bytes (up to kSignedTailSize;
// fewer only when the archive is shorter): nothing unless they are an end
// record announcing a comment of kCommentSize and such a comment.
std::optional<SignatureComment> SignatureAtEnd(std::string_view tail);

// Where the end record lies in `tail`, the archive's last bytes (up to
// kEndRecordLength + 0xFFFF), when its comment reaches exactly to the end.
std::optional<size_t> EndRecordAtEnd(std::string_view tail);

std::string HexText(const uint8_t* bytes, size_t n);

}  // namespace platform
