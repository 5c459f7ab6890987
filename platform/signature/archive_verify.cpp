/*
 * Decides whether an archive carries a signature that fits its bytes, its published name and the
 * given key. The tests on the file's tail come first, so an unsigned archive or one signed with
 * another key is answered without hashing it. After that the name prefix and the bytes before the
 * comment go to the SignatureCrypto, whose answer settles the verdict.
 */
#include "platform/signature/archive_verify.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "zipformat/byte_source.h"

namespace platform {

namespace {

// Large enough that the hash, not the calls, sets the pace.
constexpr size_t kPieceSize = 1 << 20;

}  // namespace

SignatureVerdict VerifyArchive(zipformat::ByteSource& archive, std::string_view publishedName,
                               const PublicKeyP256& key, SignatureCrypto& crypto) {
  const uint64_t size = archive.Size();
  // Also keeps the unsigned subtraction in the read below from wrapping round.
  if (size < kSignedTailSize) return SignatureVerdict::kNotSigned;
  std::string tail(kSignedTailSize, '\0');
  if (archive.ReadAt(size - kSignedTailSize, tail.data(), tail.size()) != tail.size())
    return SignatureVerdict::kUnreadable;
  const std::optional<SignatureComment> comment = SignatureAtEnd(tail);
  if (!comment) return SignatureVerdict::kNotSigned;
  if (comment->keyId != key.id) return SignatureVerdict::kOtherKey;
  const std::optional<std::string> prefix = SignedNamePrefix(publishedName);
  if (!prefix) return SignatureVerdict::kChanged;
  // The prefix goes in before the file's bytes, in the order SignArchiveFile hashes them; another
  // order gives another digest.
  crypto.Update(reinterpret_cast<const uint8_t*>(prefix->data()), prefix->size());

  // Leaves out the signature comment but keeps the length field before it, which was signed as
  // well.
  const uint64_t signedLength = size - kCommentSize;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kPieceSize, signedLength)));
  for (uint64_t at = 0; at < signedLength;) {
    // The last piece may be shorter: 2.5 MiB is read as 1, 1 and 0.5 MiB.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), signedLength - at));
    if (archive.ReadAt(at, piece.data(), want) != want) return SignatureVerdict::kUnreadable;
    crypto.Update(piece.data(), want);
    at += want;
  }
  return crypto.FinishAndVerify(comment->signature) ? SignatureVerdict::kValid
                                                    : SignatureVerdict::kChanged;
}

SignatureVerdict VerifyArchiveFile(const std::string& path, std::string_view publishedName,
                                   const PublicKeyP256& key) {
  std::unique_ptr<zipformat::InputFile> archive;
  try {
    archive = std::make_unique<zipformat::InputFile>(path);
  } catch (const std::exception&) {
    // Caught here because VerifyArchiveWithSystem starts only once the file is open.
    return SignatureVerdict::kUnreadable;
  }
  return VerifyArchiveWithSystem(*archive, publishedName, key);
}

std::string VerdictText(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::kValid:
      return "the signature is valid";
    case SignatureVerdict::kNotSigned:
      return "not signed: the archive does not end in a signature comment";
    case SignatureVerdict::kOtherKey:
      return "signed with another key";
    case SignatureVerdict::kChanged:
      return "the signature does not match: the archive or its signature was changed, or it "
             "was signed for another name";
    case SignatureVerdict::kUnreadable:
      return "cannot be checked: the file could not be read";
  }
  // Reached only by a value outside the enumeration.
  return "unknown";
}

}  // namespace platform
