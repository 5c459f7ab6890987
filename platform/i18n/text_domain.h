#pragma once
// The lookup of the domain "default": opens its catalogue at the first
// lookup and keeps the outcome for the rest of the run.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/i18n/catalogue_host.h"
#include "platform/i18n/mo_catalogue.h"

namespace platform {

class TextDomain {
 public:
  enum class State { kNotOpened, kOpen, kAbsent, kTurnedOff };

  // `folder` is the catalogue folder with its trailing separator; catalogue
  // names are joined with `separator`.
  TextDomain(std::unique_ptr<CatalogueHost> host, std::string folder, std::string language,
             char separator);

  // The whole lookup of one UTF-8 text: CRs removed, the catalogue's
  // translation if it has one, a CR put before every bare LF.
  std::string Translate(std::string_view text);

  State state() const { return state_; }

 private:
  std::optional<std::string_view> Lookup(std::string_view id);
  std::string CatalogueName(std::string_view language) const;
  void Open();

  std::unique_ptr<CatalogueHost> host_;
  std::string folder_;
  std::string language_;
  char separator_;
  State state_ = State::kNotOpened;
  std::unique_ptr<CatalogueImage> image_;
  std::optional<MoCatalogue> catalogue_;
};

// Where the platform's InitTranslation hands over what it found out: makes
// `domain` the one the lookups use and this thread the one on which
// resource texts are translated.
void BindTranslation(std::unique_ptr<TextDomain> domain);

}  // namespace platform
