/*
 * Signs an archive by rewriting it with a fixed-size signature comment at its end. A first pass
 * finds the end record and classifies the old comment. A second copies and hashes everything up to
 * the comment length, then adds the new length, which is hashed too, and the signature, which is
 * not. The hash begins with a prefix made from the published name, which ties the signature to
 * that name.
 */
#include "platform/signature/archive_sign.h"

#include <algorithm>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/files.h"
#include "zipformat/byte_source.h"
#include "zipformat/zip_format.h"

namespace platform {

namespace {

constexpr size_t kPieceSize = 1 << 20;

// Where the end record starts in the file, and what its comment was.
struct EndAt {
  uint64_t offset;
  ReplacedComment comment;
};

EndAt FindEnd(zipformat::InputFile& in, const std::string& path) {
  const uint64_t size = in.Size();
  // The end record can lie no further back than its own length plus the longest comment, so only
  // that much is read; a smaller file is read whole.
  const size_t tailLen =
      static_cast<size_t>(std::min<uint64_t>(size, kEndRecordLength + zipformat::kMaxCommentSize));
  std::string tail(tailLen, '\0');
  if (in.ReadAt(size - tailLen, tail.data(), tailLen) != tailLen)
    throw SetupError("Cannot read " + path);
  const std::optional<size_t> at = EndRecordAtEnd(tail);
  if (!at) throw SetupError(path + " is not a ZIP archive: it does not end in its end record");
  const std::string_view comment = std::string_view(tail).substr(*at + kEndRecordLength);
  // Stays kOtherText unless the comment is empty, or has both the size and the opening mark of a
  // signature.
  ReplacedComment old = ReplacedComment::kOtherText;
  if (comment.empty())
    old = ReplacedComment::kNone;
  else if (comment.size() == kCommentSize &&
           comment.substr(0, kSignatureMarkFamily.size()) == kSignatureMarkFamily)
    old = ReplacedComment::kSignature;
  // `*at` counts from the start of the tail; adding size - tailLen makes it a file offset.
  return EndAt{size - tailLen + *at, old};
}

void Put(NewFile& out, const void* data, size_t n, const std::string& path) {
  if (!out.Write(data, n)) throw SetupError("Cannot write " + path);
}

// Copies the first `n` bytes of `in` to `out` and into the hash.
void CopyHashed(zipformat::InputFile& in, uint64_t n, NewFile& out, const std::string& path,
                Sha256& hash) {
  std::vector<uint8_t> piece(kPieceSize);
  for (uint64_t at = 0; at < n;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), n - at));
    // `n` comes from the earlier pass, so a short read means the file has shrunk since.
    if (in.ReadAt(at, piece.data(), want) != want) throw SetupError("The archive became shorter");
    Put(out, piece.data(), want, path);
    hash.Update(piece.data(), want);
    at += want;
  }
}

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ReplacedComment SignArchiveFile(const PrivateKeyP256& key, const std::string& path,
                                const std::string& publishedName) {
  // Tested before any file is opened, so a refused name leaves the archive as it was.
  const std::optional<std::string> prefix = SignedNamePrefix(publishedName);
  if (!prefix)
    throw SetupError("\"" + publishedName +
                     "\" cannot be published: a file name, without a zero byte or a folder");
  EndAt end{};
  {
    zipformat::InputFile in(path);
    end = FindEnd(in, path);
  }
  // The archive is read inside and closed before the rename over it.
  ReplaceWithNewCopy(path, path + ".~sign", [&](NewFile& out) {
    zipformat::InputFile in(path);
    Sha256 hash;
    hash.Update(prefix->data(), prefix->size());
    // The record up to its comment length, which now announces the signature.
    CopyHashed(in, end.offset + kEndRecordLength - 2, out, path, hash);
    // Takes the place of the two length bytes left out of the copy. It is hashed because
    // verification covers everything before the comment.
    uint8_t length[2];
    zipformat::Put16(length, static_cast<uint16_t>(kCommentSize));
    Put(out, length, sizeof length, path);
    hash.Update(length, sizeof length);
    const std::string comment =
        FormatSignatureComment(SignatureComment{key.PublicKey().id, key.Sign(hash.Finish())});
    Put(out, comment.data(), comment.size(), path);
  });
  return end.comment;
}

}  // namespace platform
