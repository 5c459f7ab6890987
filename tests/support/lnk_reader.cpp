/*
 * Turns the bytes of a shell link into an LnkFile in one walk from front to back. ReadLnkFile
 * loads the whole file for ParseLnk, which checks the header, steps over the ID list, lets
 * ReadLinkInfo build the target and then takes the counted strings. They share one Cursor, which
 * must stand exactly at the end of a section before the next is read, because the sections simply
 * follow one another. A failed read is remembered in the cursor, so ParseLnk can test for it once
 * at the end.
 */
#include "tests/support/lnk_reader.h"

#include <fstream>
#include <iterator>

#include "platform/base/utf.h"

using platform::Utf16ToUtf8;

namespace {

constexpr uint32_t kHeaderSize = 0x4C;
// The fixed class identifier 00021401-0000-0000-C000-000000000046 as stored.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum LinkFlag : uint32_t {
  kHasIdList = 0x01,
  kHasLinkInfo = 0x02,
  kHasName = 0x04,
  kHasRelativePath = 0x08,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr uint32_t kCommonNetworkRelativeLink = 0x02;

// Little-endian reads that refuse to run past the end instead of crashing.
class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}
  // Must not pass the end of the bytes: the subtraction in Has would wrap round to a huge number
  // and let reads through.
  size_t pos = 0;
  bool ok = true;

  uint32_t Read(size_t width) {
    if (!Has(width)) return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= uint32_t(uint8_t(bytes_[pos + i])) << (8 * i);
    pos += width;
    return v;
  }
  uint32_t U32() { return Read(4); }
  uint16_t U16() { return static_cast<uint16_t>(Read(2)); }
  void Skip(size_t n) {
    if (Has(n)) pos += n;
  }
  // A failure sticks: after one refused request even Has(0) gives false, so later reads return 0
  // and move nothing.
  bool Has(size_t n) {
    if (n > bytes_.size() - pos) ok = false;
    return ok;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  const std::string& bytes_;
};

std::string UpToNul(std::string text) {
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// A string of the StringData section: a character count, then the characters.
std::string CountedString(Cursor& in, bool unicode) {
  const size_t count = in.U16();
  const size_t width = unicode ? 2 : 1;
  // The count is in characters, so 3 takes 6 bytes in a Unicode link. If they do not fit, ok is
  // now false and ParseLnk drops the whole link, not just this string.
  if (!in.Has(count * width)) return {};
  const std::string raw = in.bytes().substr(in.pos, count * width);
  in.pos += count * width;
  if (!unicode) return UpToNul(raw);
  std::u16string wide;
  for (size_t i = 0; i < count; ++i) {
    wide.push_back(static_cast<char16_t>(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8)));
  }
  return UpToNul(Utf16ToUtf8(wide));
}

// A NUL-terminated single-byte string at an offset inside [start, end).
std::optional<std::string> CString(const std::string& bytes, size_t start, size_t end,
                                   uint32_t offset) {
  if (offset == 0 || start + offset >= end) return std::nullopt;
  const size_t nul = bytes.find('\0', start + offset);
  if (nul == std::string::npos || nul >= end) return std::nullopt;
  return bytes.substr(start + offset, nul - (start + offset));
}

// Local base path + common path suffix; the network form is not needed here.
bool ReadLinkInfo(Cursor& in, LnkFile& link) {
  const size_t start = in.pos;
  const uint32_t size = in.U32();
  const uint32_t headerSize = in.U32();
  const uint32_t flags = in.U32();
  in.U32();  // VolumeIDOffset
  const uint32_t basePathOffset = in.U32();
  in.U32();  // CommonNetworkRelativeLinkOffset
  const uint32_t suffixOffset = in.U32();
  // The size counts from start, its own four bytes included, so the room left is measured from
  // there and not from in.pos.
  if (!in.ok || size < headerSize || size > in.bytes().size() - start) return false;
  const size_t end = start + size;
  if ((flags & kVolumeIdAndLocalBasePath) && !(flags & kCommonNetworkRelativeLink)) {
    const auto base = CString(in.bytes(), start, end, basePathOffset);
    const auto suffix = CString(in.bytes(), start, end, suffixOffset);
    if (!base || !suffix) return false;
    link.target = *base + *suffix;
  }
  // Jumps over whatever was not read, such as the volume data, so that the next section starts
  // right. A link with a network location comes here too, with target left unset.
  in.pos = end;
  return true;
}

}  // namespace

std::optional<LnkFile> ParseLnk(const std::string& bytes) {
  Cursor in(bytes);
  // Input that is too short also ends here: U32 gives 0, and the || stops before compare could
  // throw.
  if (in.U32() != kHeaderSize || !in.Has(16) ||
      bytes.compare(4, 16, reinterpret_cast<const char*>(kLinkClsid), 16) != 0) {
    return std::nullopt;
  }
  in.Skip(16);
  const uint32_t flags = in.U32();
  in.Skip(4 + 8 + 8 + 8 + 4);  // attributes, three times, file size
  LnkFile link;
  link.iconIndex = static_cast<int32_t>(in.U32());
  link.showCommand = in.U32();
  link.hotKey = in.U16();
  // The header ends after these: 4 + 16 + 4 + 32 + 4 + 4 + 2 + 10 = 76 bytes, which is
  // kHeaderSize.
  in.Skip(2 + 4 + 4);
  if (flags & kHasIdList) in.Skip(in.U16());
  if ((flags & kHasLinkInfo) && !ReadLinkInfo(in, link)) return std::nullopt;
  const bool unicode = flags & kIsUnicode;
  // Listed in the order the strings have in the file. They carry no tags, so another order would
  // fill the wrong members.
  const std::pair<LinkFlag, std::optional<std::string> LnkFile::*> strings[] = {
      {kHasName, &LnkFile::description},
      {kHasRelativePath, &LnkFile::relativePath},
      {kHasWorkingDir, &LnkFile::workingDirectory},
      {kHasArguments, &LnkFile::arguments},
      {kHasIconLocation, &LnkFile::iconLocation},
  };
  for (const auto& [flag, member] : strings) {
    if (flags & flag) link.*member = CountedString(in, unicode);
  }
  if (!in.ok) return std::nullopt;
  return link;
}

std::optional<LnkFile> ReadLnkFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ParseLnk(bytes);
}
