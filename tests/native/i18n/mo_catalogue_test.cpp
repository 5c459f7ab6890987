/*
 * Checks MoCatalogue::Parse and Find on catalogue images held in memory. One shared table of
 * lookups runs against a little-endian image, a big-endian one and one with its descriptors out of
 * order, so all three have to answer alike. The other tests patch words of the little-endian
 * fixture through PutU32 and GetU32, then expect either a catalogue without entries or no
 * catalogue.
 */
#include "platform/i18n/mo_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fixtures.h"

using platform::MoCatalogue;

namespace {

// A text of nullopt means that Find must return nothing, which is a different result from an entry
// with an empty text.
struct LookupCase {
  const char* id;
  std::optional<std::string> text;
};

const LookupCase kLookups[] = {
    {"WAARSCHUWING", "AVERTISSEMENT"},
    {"Bent u zeker ?", "Êtes-vous sûr ?"},
    {"Twee\nregels", "Deux\nlignes"},
    {"%d bestand", "%d fichier"},    // plural entry: singular id, first form
    {"%d bestanden", std::nullopt},  // the plural id is no id of its own
    {"waarschuwing", std::nullopt},  // byte for byte, not case-insensitive
    {"WAARSCHUWING ", std::nullopt},
    {"Bent u zeker?", std::nullopt},
    {"Zzz", std::nullopt},  // beyond the last id
};

void ExpectLookups(const MoCatalogue& catalogue) {
  for (const LookupCase& c : kLookups) {
    const auto found = catalogue.Find(c.id);
    // The result is copied into an optional string so that both sides have one type and a missing
    // entry stays distinct from an empty one.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.text) << c.id;
  }
}

class MoByteOrder : public testing::TestWithParam<std::string> {};

TEST_P(MoByteOrder, FindsEntriesByExactId) {
  const std::string image = ReadFixture(GetParam());
  const auto catalogue = MoCatalogue::Parse(image);
  ASSERT_TRUE(catalogue);
  ExpectLookups(*catalogue);
  // The empty id yields the header entry. If it were missing, value_or supplies an empty text, the
  // search gives npos and the check fails without dereferencing nothing.
  EXPECT_NE(catalogue->Find("").value_or("").find("charset=UTF-8"), std::string_view::npos);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, MoByteOrder,
                         testing::Values(kMainCatalogue, std::string("big_endian.mo")));

TEST(MoByteOrder, FixturesReallyDifferInOrder) {
  // The first four bytes are the magic number, which shows the byte order. With two fixtures of
  // one order the suite above would pass without ever reading the other.
  EXPECT_NE(ReadFixture(kMainCatalogue).substr(0, 4), ReadFixture("big_endian.mo").substr(0, 4));
}

// Edits of the little-endian catalogue.
void PutU32(std::string& image, std::size_t at, std::uint32_t value) {
  // Low byte first: 0x00020000 is stored as 00 00 02 00.
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
}

std::uint32_t GetU32(const std::string& image, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher bytes
  // gathered so far.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(image[at + i]);
  return value;
}

// Byte offsets in the mo header of the entry count and of the two words that say where the id and
// text tables start.
constexpr std::size_t kCount = 8, kIdTable = 12, kTextTable = 16;

TEST(MoCatalogue, FindsEntriesOfAnUnsortedTable) {
  std::string image = ReadFixture(kMainCatalogue);
  // Ids and texts are paired by index, so both tables get the same swap; changing one alone would
  // give entries 1 and 3 each other's text. A descriptor is a length and an offset of four bytes
  // each, which puts entry 1 at table + 8 and entry 3 at table + 24.
  for (std::size_t table : {GetU32(image, kIdTable), GetU32(image, kTextTable)}) {
    // Swap the descriptors of entries 1 and 3.
    const std::string one = image.substr(table + 8, 8);
    image.replace(table + 8, 8, image.substr(table + 24, 8));
    image.replace(table + 24, 8, one);
  }
  const auto catalogue = MoCatalogue::Parse(image);
  ASSERT_TRUE(catalogue);
  ExpectLookups(*catalogue);
}

TEST(MoCatalogue, EmptyTableIsACatalogueWithoutEntries) {
  std::string image = ReadFixture(kMainCatalogue);
  // With a count of zero even the header entry is out of reach, hence the failed lookup of the
  // empty id below.
  PutU32(image, kCount, 0);
  const auto catalogue = MoCatalogue::Parse(image);
  ASSERT_TRUE(catalogue);
  EXPECT_FALSE(catalogue->Find(""));
}

struct DamageCase {
  const char* what;
  std::function<void(std::string&)> damage;
};

// Each edit spoils one thing in an otherwise good image. The header is 28 bytes long, so 27 is one
// short. A count of 0xFFFFFFFF times 8 bytes comes to 0xFFFFFFF8 in 32 bits, so a bounds check
// must not wrap there. Entry 1 has its length at table + 8 and its offset at table + 12.
const DamageCase kDamage[] = {
    {"empty file", [](std::string& m) { m.clear(); }},
    {"header cut short", [](std::string& m) { m.resize(27); }},
    {"cut in the tables", [](std::string& m) { m.resize(GetU32(m, kTextTable) + 4); }},
    {"last string cut", [](std::string& m) { m.resize(m.size() - 2); }},
    {"a .po text", [](std::string& m) { m = ReadBytes(std::string(I18N_PO) + "nl_BE.po"); }},
    {"wrong magic", [](std::string& m) { m[0] ^= 1; }},
    {"unknown major revision", [](std::string& m) { PutU32(m, 4, 0x00020000); }},
    {"count beyond the file", [](std::string& m) { PutU32(m, kCount, 0x10000000); }},
    {"count that wraps", [](std::string& m) { PutU32(m, kCount, 0xFFFFFFFF); }},
    {"id table beyond the file", [](std::string& m) { PutU32(m, kIdTable, m.size()); }},
    {"text table near 4 GiB", [](std::string& m) { PutU32(m, kTextTable, 0xFFFFFFF0); }},
    {"string offset beyond the file",
     [](std::string& m) { PutU32(m, GetU32(m, kIdTable) + 12, m.size() + 1); }},
    {"string length beyond the file",
     [](std::string& m) { PutU32(m, GetU32(m, kTextTable) + 8, 0xFFFFFFFF); }},
};

TEST(MoCatalogue, RejectsDamagedImages) {
  for (const DamageCase& c : kDamage) {
    std::string image = ReadFixture(kMainCatalogue);
    c.damage(image);
    EXPECT_FALSE(MoCatalogue::Parse(image)) << c.what;
  }
}

}  // namespace
