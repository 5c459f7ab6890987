/*
 * Checks that a translated format string is used only when it keeps the conversions of the
 * original. SameConversions is tested by itself on pairs of texts; ResourceText, TranslateFormat
 * and TranslateText then run against a real catalogue folder. That part depends on
 * BindTranslation, whose binding holds for the calling thread and must be in place before a text
 * is asked for.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fixtures.h"
#include "platform/i18n/catalogue_text.h"
#include "platform/i18n/std_catalogue_host.h"
#include "platform/i18n/translate.h"
#include "platform/i18n/text_domain.h"

using platform::BindTranslation;
using platform::ResourceText;
using platform::SameConversions;
using platform::StdCatalogueHost;
using platform::TextDomain;
using platform::TranslateFormat;
using platform::TranslateText;

namespace {

// The flag usable says whether the translation may stand in for the format, so it is also false
// for a broken format paired with itself.
struct ConversionCase {
  const char* format;
  const char* translation;
  bool usable;
};

const ConversionCase kConversions[] = {
    {"Socket Error # %d\r\n%s", "Socketfout # %d\r\n%s", true},
    {"Code %.8x, %-5s, %I64d, %lu", "%.8x %-5s %I64d %lu", true},
    {"100%% klaar", "100%% gereed", true},
    {"&Yes", "&Ja", true},
    {"Error %d: %s", "%s: %d", false},  // order swapped
    {"Error %d", "Fout %s", false},     // type changed
    {"Code %.8x", "Code %x", false},    // precision changed
    {"Error %d", "Fout", false},        // conversion dropped
    {"Klaar", "Klaar %s", false},       // conversion added to a plain text
    {"Klaar", "Klaar %n", false},
    {"Klaar", "100% klaar", false},  // "% k" is no conversion
    {"Fout %d", "Fout %", false},    // cut off
    {"Fout %", "Fout %", false},     // a broken format is never replaced
    {"%1$s", "%1$s", true},
};

TEST(SameConversions, TranslationMustKeepEveryConversionInOrder) {
  for (const ConversionCase& c : kConversions) {
    EXPECT_EQ(SameConversions(c.format, c.translation), c.usable)
        << c.format << " -> " << c.translation;
  }
}

struct ResourceCase {
  const char* text;
  const char* expected;
};

const ResourceCase kResources[] = {
    {"&Yes", "&Oui"},
    {"Cannot create file %s", "Impossible de créer le fichier %s"},
    {"Error %d: %s", "Error %d: %s"},      // catalogue swaps the conversions
    {"Read timed out", "Read timed out"},  // catalogue adds one
    {"Not in the catalogue %d", "Not in the catalogue %d"},
};

// Binds the nl_BE catalogue before each test and unbinds it afterwards, so that no test inherits
// the translation of the one before it. Binding and lookups share the test's thread, which matters
// because another thread does not see the binding.
class ResourceTextTest : public testing::Test {
 protected:
  void SetUp() override {
    BindTranslation(std::make_unique<TextDomain>(std::make_unique<StdCatalogueHost>(),
                                                 FixturePath("locale/"), "nl_BE", '/'));
  }
  void TearDown() override { BindTranslation(nullptr); }
};

TEST_F(ResourceTextTest, UsesOnlyTranslationsWithTheSameConversions) {
  // Where the catalogue's conversions differ, the expected text is the original itself. Both
  // functions must agree on each row.
  for (const ResourceCase& c : kResources) {
    EXPECT_EQ(ResourceText(c.text), c.expected) << c.text;
    EXPECT_EQ(TranslateFormat(c.text), c.expected) << c.text;
  }
  EXPECT_EQ(TranslateText("WAARSCHUWING"), "AVERTISSEMENT");
}

TEST_F(ResourceTextTest, OtherThreadsGetTheTextUnchanged) {
  std::string other;
  // The join comes before the comparison, so the string is fully written when it is read. The
  // lookup after it shows that the binding on this thread is still there.
  std::thread([&] { other = ResourceText("&Yes"); }).join();
  EXPECT_EQ(other, "&Yes");
  EXPECT_EQ(ResourceText("&Yes"), "&Oui");
}

TEST(TranslateText, WithoutInitOnlyLineEndsChange) {
  // Clears the binding explicitly, so the result does not depend on which tests ran earlier.
  BindTranslation(nullptr);
  EXPECT_EQ(TranslateText("WAARSCHUWING"), "WAARSCHUWING");
  // The CR at the end is dropped and the LF becomes CR LF, even though there is no catalogue to
  // look in.
  EXPECT_EQ(TranslateText("a\nb\r"), "a\r\nb");
  EXPECT_EQ(ResourceText("&Yes"), "&Yes");
}

}  // namespace
