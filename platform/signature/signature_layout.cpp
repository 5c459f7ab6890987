/*
 * Converts a signature to the fixed-width text of a ZIP comment and back, and finds the end record
 * in an archive's last bytes. SignatureAtEnd checks the record and its announced comment length
 * before ParseSignatureComment looks at the text, whose digits go through ParseHex. Callers pass
 * bytes they already hold, and the parsing functions answer nothing for input that does not fit.
 */
#include "platform/signature/signature_layout.h"

#include "zipformat/zip_format.h"

namespace platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case too: one spelling per signature
}

template <size_t N>
bool ParseHex(std::string_view text, std::array<uint8_t, N>& out) {
  // The exact length keeps text[2 * i + 1] in range below. On a later failure out may be partly
  // written, so callers must drop it.
  if (text.size() != 2 * N) return false;
  for (size_t i = 0; i < N; ++i) {
    const int hi = HexValue(text[2 * i]);
    const int lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

std::string HexText(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

std::optional<std::string> SignedNamePrefix(std::string_view publishedName) {
  // The explicit length 4 keeps the zero byte in the set; without it the literal would end right
  // there and match nothing.
  if (publishedName.empty() ||
      publishedName.find_first_of(std::string_view("\0/\\:", 4)) != std::string_view::npos)
    return std::nullopt;
  return std::string(publishedName) + '\0';
}

std::string FormatSignatureComment(const SignatureComment& comment) {
  return std::string(kSignatureMagic) + HexText(comment.keyId.data(), comment.keyId.size()) + " " +
         HexText(comment.signature.data(), comment.signature.size());
}

std::optional<SignatureComment> ParseSignatureComment(std::string_view comment) {
  constexpr size_t kIdAt = kSignatureMagic.size();
  constexpr size_t kBlankAt = kIdAt + 2 * sizeof(KeyId);
  // 15 for the magic, 16 for the key id, 1 blank and 128 for the signature make 160.
  static_assert(kBlankAt + 1 + 2 * sizeof(EcSignature) == kCommentSize);
  if (comment.size() != kCommentSize || comment.substr(0, kIdAt) != kSignatureMagic ||
      comment[kBlankAt] != ' ')
    return std::nullopt;
  SignatureComment parsed;
  if (!ParseHex(comment.substr(kIdAt, 2 * sizeof(KeyId)), parsed.keyId) ||
      !ParseHex(comment.substr(kBlankAt + 1), parsed.signature))
    return std::nullopt;
  return parsed;
}

std::optional<SignatureComment> SignatureAtEnd(std::string_view tail) {
  if (tail.size() != kSignedTailSize) return std::nullopt;
  const uint8_t* record = Bytes(tail);
  if (zipformat::Get32(record) != zipformat::kEndRecordSig ||
      zipformat::Get16(record + kEndRecordLength - 2) != kCommentSize)
    return std::nullopt;
  return ParseSignatureComment(tail.substr(kEndRecordLength));
}

std::optional<size_t> EndRecordAtEnd(std::string_view tail) {
  if (tail.size() < kEndRecordLength) return std::nullopt;
  const uint8_t* bytes = Bytes(tail);
  // The comment may hold a record signature of its own; the record is the
  // one whose comment length reaches exactly to the end.
  for (size_t pos = tail.size() - kEndRecordLength + 1; pos-- > 0;) {
    // With a 160-byte comment in a 182-byte tail the search starts at 160 and ends at 0, where 0 +
    // 22 + 160 is 182.
    if (zipformat::Get32(bytes + pos) != zipformat::kEndRecordSig) continue;
    if (pos + kEndRecordLength + zipformat::Get16(bytes + pos + kEndRecordLength - 2) ==
        tail.size())
      return pos;
  }
  return std::nullopt;
}

}  // namespace platform
