#pragma once
// Read-only view of a GNU gettext .mo image (either byte order).
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class MoCatalogue {
 public:
  // Nothing when the image is not a catalogue or any of its tables or
  // strings reaches outside it. The catalogue points into the image, which
  // must outlive it.
  static std::optional<MoCatalogue> Parse(std::string_view image);

  // Translation of the message whose id equals `id` byte for byte. Plural
  // entries match on their singular id and give their first form.
  std::optional<std::string_view> Find(std::string_view id) const;

  std::size_t size() const { return entries_.size(); }

 private:
  using Entry = std::pair<std::string_view, std::string_view>;  // id, text
  std::vector<Entry> entries_;                                  // sorted by id
};

}  // namespace platform
