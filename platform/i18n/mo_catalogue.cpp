/*
 * Reads a gettext .mo image into a sorted list of id and text views, then answers lookups by
 * binary search. Parse settles the byte order, checks the header and both tables against the image
 * size, and collects the entries through Reader. Find relies on the order Parse leaves behind. No
 * text is copied.
 */
#include "platform/i18n/mo_catalogue.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kDescriptorSize = 8;  // length, offset

class Reader {
 public:
  Reader(std::string_view image, bool swapped) : image_(image), swapped_(swapped) {}

  // Does no bounds check: the caller must know that four bytes exist at this position. Building
  // the value from single bytes makes it independent of the machine's byte order and alignment.
  std::uint32_t U32(std::size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(image_.data() + at);
    if (swapped_) {
      return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
             p[3];
    }
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }

  bool Fits(std::uint64_t offset, std::uint64_t length) const {
    // Subtracting after the first test avoids a sum of offset and length that could wrap.
    return offset <= image_.size() && length <= image_.size() - offset;
  }

  // String `index` of the table at `table`; its text ends at the first NUL,
  // which also cuts a plural entry down to its first form.
  std::optional<std::string_view> String(std::uint32_t table, std::uint32_t index) const {
    // Parse has already checked that the whole table fits, so both reads of this descriptor stay
    // inside the image.
    const std::size_t at = table + std::size_t{index} * kDescriptorSize;
    const std::uint32_t length = U32(at);
    const std::uint32_t offset = U32(at + 4);
    if (!Fits(offset, length)) return std::nullopt;
    const std::string_view s = image_.substr(offset, length);
    return s.substr(0, s.find('\0'));
  }

 private:
  std::string_view image_;
  bool swapped_;
};

}  // namespace

std::optional<MoCatalogue> MoCatalogue::Parse(std::string_view image) {
  if (image.size() < kHeaderSize) return std::nullopt;
  const Reader little(image, false);
  // Any mismatch is first taken for the other byte order; the second reading of the magic number
  // then decides.
  const bool swapped = little.U32(0) != kMagic;
  const Reader r(image, swapped);
  if (r.U32(0) != kMagic) return std::nullopt;
  // The upper 16 bits hold the major revision: 0x00010002 gives 1 and passes, 0x00020000 gives 2
  // and is refused.
  if ((r.U32(4) >> 16) > 1) return std::nullopt;  // unknown major revision

  const std::uint32_t count = r.U32(8);
  const std::uint32_t ids = r.U32(12);
  const std::uint32_t texts = r.U32(16);
  // In 32 bits a count of 0x20000000 times 8 would wrap to 0 and pass the check; 64 bits keep the
  // true size.
  const std::uint64_t table_size = std::uint64_t{count} * kDescriptorSize;
  if (!r.Fits(ids, table_size) || !r.Fits(texts, table_size)) return std::nullopt;

  MoCatalogue catalogue;
  catalogue.entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto id = r.String(ids, i);
    const auto text = r.String(texts, i);
    if (!id || !text) return std::nullopt;
    catalogue.entries_.emplace_back(*id, *text);
  }
  // msgfmt writes the ids sorted, but nothing obliges other tools to.
  auto by_id = [](const Entry& a, const Entry& b) { return a.first < b.first; };
  if (!std::is_sorted(catalogue.entries_.begin(), catalogue.entries_.end(), by_id)) {
    // A stable sort keeps entries with equal ids in file order, so lower_bound finds the first of
    // them.
    std::stable_sort(catalogue.entries_.begin(), catalogue.entries_.end(), by_id);
  }
  return catalogue;
}

std::optional<std::string_view> MoCatalogue::Find(std::string_view id) const {
  const auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id,
                       [](const Entry& e, std::string_view key) { return e.first < key; });
  // lower_bound gives the first id not less than the key, which may be a different one, hence the
  // comparison.
  if (it == entries_.end() || it->first != id) return std::nullopt;
  return it->second;
}

}  // namespace platform
