/*
 * Checks how TextDomain picks, opens and gives up on a catalogue, and what it does to line ends
 * around a lookup. Most tests build a domain over FakeHost, put files into its map and call
 * Translate, which opens the catalogue on first use. They then read the returned text, the
 * domain's state and the host's record of calls. The last test goes through StdCatalogueHost and
 * real files instead.
 */
#include "platform/i18n/text_domain.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "fixtures.h"
#include "platform/base/error.h"
#include "platform/i18n/std_catalogue_host.h"

using platform::CatalogueHost;
using platform::CatalogueImage;
using platform::SetupError;
using platform::StdCatalogueHost;
using platform::StringImage;
using platform::TextDomain;

namespace {

// Files held in memory; records what the lookup asks of the system.
class FakeHost : public CatalogueHost {
 public:
  // Keyed by the full path as NameFor builds it, not by language.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> map_errors;  // MapFile throws these
  // Names in the order they were asked for, failed attempts included, because MapFile records the
  // name before it can throw.
  std::vector<std::string> mapped;
  std::vector<std::string> boxes;
  int exists_calls = 0;
  // Runs inside ShowLocalizationProblem, after the box is recorded, so a test can call back into
  // the domain while the box counts as open.
  std::function<void()> on_box;

  // Does not look at map_errors: a file that exists but cannot be mapped needs an entry in both
  // maps.
  bool FileExists(const std::string& name) override {
    ++exists_calls;
    return files.count(name) != 0;
  }
  std::unique_ptr<CatalogueImage> MapFile(const std::string& name) override {
    mapped.push_back(name);
    if (map_errors.count(name)) throw SetupError(map_errors[name]);
    // Mapping a name that is not in the map throws std::out_of_range here, so a lookup that skips
    // the existence check does not pass for an empty file.
    return std::make_unique<StringImage>(files.at(name));
  }
  void ShowLocalizationProblem(const std::string& text) override {
    boxes.push_back(text);
    if (on_box) on_box();
  }
};

std::string NameFor(const std::string& language) {
  return "locale/" + language + "/LC_MESSAGES/default.mo";
}

// The host belongs to the TextDomain; the raw pointer lets a test reach it and is valid only as
// long as domain lives.
struct Domain {
  FakeHost* host;
  std::unique_ptr<TextDomain> domain;
};

Domain MakeDomain(const std::string& language) {
  auto host = std::make_unique<FakeHost>();
  // Taken before the move, after which the local unique_ptr is null.
  FakeHost* raw = host.get();
  return {raw, std::make_unique<TextDomain>(std::move(host), "locale/", language, '/')};
}

struct FileChoiceCase {
  const char* language;
  std::vector<std::string> present;  // language folders holding a catalogue
  const char* opened;                // folder of the one opened, or nullptr
};

// A catalogue of a sister language is no substitute: nl_NL with only nl_BE present finds nothing.
// For codes that are not plain names the files do exist in the fake host, for a/b even the folder
// of its first two characters, so an absent result shows that the code itself was turned down.
const FileChoiceCase kFileChoices[] = {
    {"nl_BE", {"nl_BE", "nl"}, "nl_BE"}, {"nl_BE", {"nl"}, "nl"},   {"nl", {"nl"}, "nl"},
    {"nl_NL", {"nl_BE"}, nullptr},       {"C", {}, nullptr},        {"", {""}, nullptr},
    {"a/b", {"a/b", "a/"}, nullptr},     {"x:y", {"x:y"}, nullptr},
};

TEST(TextDomain, OpensFullCodeThenTwoLetterCatalogue) {
  const std::string catalogue = ReadFixture(kMainCatalogue);
  for (const FileChoiceCase& c : kFileChoices) {
    Domain s = MakeDomain(c.language);
    for (const std::string& folder : c.present) s.host->files[NameFor(folder)] = catalogue;
    const std::string text = s.domain->Translate("WAARSCHUWING");
    if (c.opened) {
      // Comparing the whole list also proves that nl is not opened as well when nl_BE was found.
      EXPECT_EQ(s.host->mapped, std::vector<std::string>{NameFor(c.opened)}) << c.language;
      EXPECT_EQ(text, "AVERTISSEMENT") << c.language;
      EXPECT_EQ(s.domain->state(), TextDomain::State::kOpen) << c.language;
    } else {
      EXPECT_TRUE(s.host->mapped.empty()) << c.language;
      EXPECT_EQ(text, "WAARSCHUWING") << c.language;
      EXPECT_EQ(s.domain->state(), TextDomain::State::kAbsent) << c.language;
    }
  }
}

TEST(TextDomain, AbsentCatalogueIsNotLookedForAgain) {
  Domain s = MakeDomain("nl_BE");
  EXPECT_EQ(s.domain->Translate("WAARSCHUWING"), "WAARSCHUWING");
  // The catalogue is added after the first miss, so a second search would find it. The unchanged
  // number of existence checks shows that the domain did not look again.
  const int asked = s.host->exists_calls;
  s.host->files[NameFor("nl_BE")] = ReadFixture(kMainCatalogue);
  EXPECT_EQ(s.domain->Translate("WAARSCHUWING"), "WAARSCHUWING");
  EXPECT_EQ(s.host->exists_calls, asked);
}

// Goes through three lookups: the one that opens the catalogue and raises the box, one made from
// within that box, and one afterwards. All three return the text as it was, and the exact list of
// boxes proves that the two later ones raised none.
TEST(TextDomain, OtherCharsetShowsOneBoxThenLeavesTextsAlone) {
  Domain s = MakeDomain("nl_BE");
  s.host->files[NameFor("nl_BE")] = ReadFixture("latin1.mo");
  std::string during_box;
  // Messages handled while the box is up may ask for texts; only the first
  // box re-enters, so a second box fails the test instead of recursing.
  s.host->on_box = [&] {
    // The box is already recorded when this runs, so the size is 1 during the first box.
    if (s.host->boxes.size() == 1) during_box = s.domain->Translate("WAARSCHUWING");
  };

  EXPECT_EQ(s.domain->Translate("WAARSCHUWING"), "WAARSCHUWING");
  EXPECT_EQ(s.domain->Translate("WAARSCHUWING"), "WAARSCHUWING");
  EXPECT_EQ(during_box, "WAARSCHUWING");
  EXPECT_EQ(s.domain->state(), TextDomain::State::kTurnedOff);
  EXPECT_EQ(s.host->boxes,
            std::vector<std::string>{
                "The translation for the language code nl_BE (in " + NameFor("nl_BE") +
                ") does not have charset=utf-8 in its Content-Type. Translations are turned off."});
}

// The spoil function gets a host that already holds a good catalogue under that name, so a case
// may damage the file, replace it or make mapping fail.
struct UnusableCase {
  const char* what;
  std::function<void(FakeHost&, const std::string& name)> spoil;
  std::string message;
};

const UnusableCase kUnusable[] = {
    {"cannot be mapped",
     [](FakeHost& h, const std::string& name) { h.map_errors[name] = "Cannot open file " + name; },
     "Cannot open file " + NameFor("nl_BE")},
    {"not a catalogue",
     [](FakeHost& h, const std::string& name) {
       h.files[name] = ReadBytes(std::string(I18N_PO) + "nl_BE.po");
     },
     "This file is not a valid GNU gettext mo file: " + NameFor("nl_BE")},
    {"truncated",
     [](FakeHost& h, const std::string& name) { h.files[name].resize(h.files[name].size() / 2); },
     "This file is not a valid GNU gettext mo file: " + NameFor("nl_BE")},
};

// Unlike an absent catalogue or one in another charset, a failure here is not remembered: the
// state goes back to kNotOpened and each call maps the file again.
TEST(TextDomain, UnusableCatalogueRaisesAndIsTriedAgain) {
  for (const UnusableCase& c : kUnusable) {
    Domain s = MakeDomain("nl_BE");
    const std::string name = NameFor("nl_BE");
    s.host->files[name] = ReadFixture(kMainCatalogue);
    c.spoil(*s.host, name);
    for (int attempt = 1; attempt <= 2; ++attempt) {
      try {
        s.domain->Translate("WAARSCHUWING");
        ADD_FAILURE() << c.what << ": no error";
      } catch (const SetupError& e) {
        EXPECT_EQ(e.what(), c.message) << c.what;
      }
      // Grows by one per attempt, which shows that the second error comes from a new try and not
      // from a stored one.
      EXPECT_EQ(s.host->mapped.size(), static_cast<size_t>(attempt)) << c.what;
      EXPECT_EQ(s.domain->state(), TextDomain::State::kNotOpened) << c.what;
    }
    // Undoes both ways of spoiling. The same domain then translates, so the two earlier failures
    // left nothing behind that blocks it.
    s.host->map_errors.clear();
    s.host->files[name] = ReadFixture(kMainCatalogue);
    EXPECT_EQ(s.domain->Translate("WAARSCHUWING"), "AVERTISSEMENT") << c.what;
    EXPECT_TRUE(s.host->boxes.empty()) << c.what;
  }
}

TEST(TextDomain, CatalogueWithoutAnEntryLeavesThatTextAlone) {
  Domain s = MakeDomain("nl_BE");
  s.host->files[NameFor("nl_BE")] = ReadFixture("partial.mo");
  EXPECT_EQ(s.domain->Translate("De installatie is niet voltooid."), "Installation incomplete.");
  EXPECT_EQ(s.domain->Translate("Bent u zeker ?"), "Bent u zeker ?");
}

struct LineEndCase {
  const char* text;
  const char* expected;
};

// Lookups use the text without its CRs, and each LF of the result is written as CR LF. For
// "\n\r\n\r" that means "\n\n" in between, which has no entry, and "\r\n\r\n" as the result.
const LineEndCase kLineEnds[] = {
    {"WAAR\rSCHUWING", "AVERTISSEMENT"},  // CR removed before the lookup
    {"Twee\nregels", "Deux\r\nlignes"},
    {"Twee\r\nregels", "Deux\r\nlignes"},
    {"Al CR LF", "Déjà\r\nCR LF"},  // no second CR before a CR LF
    {"geen\nvertaling", "geen\r\nvertaling"},
    {"\n\r\n\r", "\r\n\r\n"},
    {"", ""},  // the empty id names the header, not a message
    {"Bent u zeker ?", "Êtes-vous sûr ?"},
};

TEST(TextDomain, LineEndsAroundTheLookup) {
  Domain s = MakeDomain("nl_BE");
  s.host->files[NameFor("nl_BE")] = ReadFixture(kMainCatalogue);
  for (const LineEndCase& c : kLineEnds) {
    EXPECT_EQ(s.domain->Translate(c.text), c.expected) << c.text;
  }
}

TEST(TextDomain, ReadsCatalogueFilesFromAFolder) {
  // nl_BE and nl_NL must give different texts, which shows that they are served by different
  // catalogues, and for de_DE the id comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"nl_BE", "AVERTISSEMENT"}, {"nl_NL", "LET OP"}, {"de_DE", "WAARSCHUWING"}};
  for (const auto& [language, expected] : cases) {
    TextDomain domain(std::make_unique<StdCatalogueHost>(), FixturePath("locale/"), language, '/');
    EXPECT_EQ(domain.Translate("WAARSCHUWING"), expected) << language;
  }
}

}  // namespace
