#include "platform/i18n/text_domain.h"

#include <utility>

#include "platform/base/error.h"
#include "platform/i18n/catalogue_text.h"

namespace platform {

namespace {

constexpr char kDomain[] = "default";

// LANG is outside input: it may choose a folder below the catalogue folder
// but never name a path of its own. Cutting at the first "." already rules
// out "..".
bool IsPlainLanguage(std::string_view language) {
  return !language.empty() && language.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace

TextDomain::TextDomain(std::unique_ptr<CatalogueHost> host, std::string folder,
                       std::string language, char separator)
    : host_(std::move(host)),
      folder_(std::move(folder)),
      language_(std::move(language)),
      separator_(separator) {}

std::string TextDomain::Translate(std::string_view text) {
  const std::string id = RemoveCr(text);
  const auto translation = Lookup(id);
  return CrBeforeLf(translation ? *translation : id);
}

std::optional<std::string_view> TextDomain::Lookup(std::string_view id) {
  if (state_ == State::kTurnedOff) return std::nullopt;
  if (state_ == State::kNotOpened) Open();
  // The empty id names the catalogue's header, not a message.
  if (state_ != State::kOpen || id.empty()) return std::nullopt;
  return catalogue_->Find(id);
}

std::string TextDomain::CatalogueName(std::string_view language) const {
  return folder_ + std::string(language) + separator_ + "LC_MESSAGES" + separator_ + kDomain +
         ".mo";
}

void TextDomain::Open() {
  if (!IsPlainLanguage(language_)) {
    state_ = State::kAbsent;
    return;
  }
  std::string name = CatalogueName(language_);
  if (!host_->FileExists(name)) name = CatalogueName(language_.substr(0, 2));
  if (!host_->FileExists(name)) {
    state_ = State::kAbsent;
    return;
  }
  // Any error below leaves the state as it was, so the next lookup retries.
  std::unique_ptr<CatalogueImage> image = host_->MapFile(name);
  std::optional<MoCatalogue> catalogue = MoCatalogue::Parse(image->Bytes());
  if (!catalogue) throw SetupError("This file is not a valid GNU gettext mo file: " + name);

  const std::string content_type = ContentTypeOf(catalogue->Find("").value_or(""));
  if (!DeclaresUtf8(content_type)) {
    // Turned off before the box: messages handled while it is up may ask
    // for texts again, and must not bring a second box.
    state_ = State::kTurnedOff;
    catalogue.reset();
    image.reset();
    host_->ShowLocalizationProblem("The translation for the language code " + language_ + " (in " +
                                   name +
                                   ") does not have charset=utf-8 in its Content-Type. "
                                   "Translations are turned off.");
    return;
  }
  image_ = std::move(image);
  catalogue_ = std::move(catalogue);
  state_ = State::kOpen;
}

}  // namespace platform
