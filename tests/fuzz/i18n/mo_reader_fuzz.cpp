// Bytes as a catalogue file: the reader must reject or read them within
// bounds, and what it finds must go through the header and format checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/i18n/catalogue_text.h"
#include "platform/i18n/mo_catalogue.h"

using platform::ContentTypeOf;
using platform::DeclaresUtf8;
using platform::MoCatalogue;
using platform::SameConversions;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  const auto catalogue = MoCatalogue::Parse(image);
  if (!catalogue) return 0;
  DeclaresUtf8(ContentTypeOf(catalogue->Find("").value_or("")));
  const std::string_view tail = image.substr(size > 16 ? size - 16 : 0);
  for (std::string_view id : {std::string_view("WAARSCHUWING"), std::string_view("Error %d: %s"),
                              std::string_view("%d bestand"), tail}) {
    if (const auto text = catalogue->Find(id)) SameConversions(id, *text);
  }
  return 0;
}
