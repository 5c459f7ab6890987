/*
 * Sends text lookups to the one bound domain and lets a translated format or resource text through
 * only if its conversions match the original's. With no domain bound, a text comes back
 * untranslated.
 */
#include "platform/i18n/translate.h"

#include <thread>
#include <utility>

#include "platform/i18n/catalogue_text.h"
#include "platform/i18n/text_domain.h"

namespace platform {

namespace {

// One thread uses these, the user-interface thread; there are no locks.
std::unique_ptr<TextDomain> g_domain;
std::thread::id g_owner;

}  // namespace

void BindTranslation(std::unique_ptr<TextDomain> domain) {
  g_domain = std::move(domain);
  g_owner = std::this_thread::get_id();
}

std::string TranslateText(std::string_view text) {
  if (!g_domain) return CrBeforeLf(RemoveCr(text));
  return g_domain->Translate(text);
}

std::string TranslateFormat(std::string_view format) {
  std::string translation = TranslateText(format);
  return SameConversions(format, translation) ? translation : CrBeforeLf(RemoveCr(format));
}

std::string ResourceText(const char* text) {
  // The owner test precedes the lookup because the domain opens its catalogue lazily and without a
  // lock.
  if (!g_domain || std::this_thread::get_id() != g_owner) return text;
  std::string translation = g_domain->Translate(text);
  return SameConversions(text, translation) ? translation : std::string(text);
}

}  // namespace platform
