// "A.B.C.D": what a release version may be written as, and its order.
#include "zipformat/release_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using zipformat::ReleaseVersion;

namespace {

ReleaseVersion V(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return ReleaseVersion{{a, b, c, d}};
}

struct ParseCase {
  const char* text;
  // Empty when the text must be refused; the third column is then not looked at.
  std::optional<ReleaseVersion> parsed;
  const char* shown;  // Text() of the parsed version
};

// Two limits work side by side: 99999 has five digits but exceeds 65535, and 000001 is small but
// has six digits. Signs, spaces and a line end are refused too, although common number conversions
// skip leading blanks and accept a sign.
const ParseCase kParseCases[] = {
    {"2.1.0.7", V(2, 1, 0, 7), "2.1.0.7"},
    {"0.0.0.0", V(0, 0, 0, 0), "0.0.0.0"},
    {"65535.65535.65535.65535", V(65535, 65535, 65535, 65535), "65535.65535.65535.65535"},
    // As SETUP_VERSION: up to five digits each, leading zeros allowed.
    {"01.002.00003.7", V(1, 2, 3, 7), "1.2.3.7"},
    {"1.0.0.65536", std::nullopt, ""},
    {"1.0.0.99999", std::nullopt, ""},
    {"1.0.0.000001", std::nullopt, ""},
    {"1.2.3", std::nullopt, ""},
    {"1.2.3.4.5", std::nullopt, ""},
    {"1.2.3.", std::nullopt, ""},
    {".1.2.3", std::nullopt, ""},
    {"1..2.3", std::nullopt, ""},
    {"1.2.3.4.", std::nullopt, ""},
    {"", std::nullopt, ""},
    {"1.2.3.-4", std::nullopt, ""},
    {"+1.2.3.4", std::nullopt, ""},
    {" 1.2.3.4", std::nullopt, ""},
    {"1.2.3.4 ", std::nullopt, ""},
    {"1.2.3.4\n", std::nullopt, ""},
    {"1,2,3,4", std::nullopt, ""},
    {"1.2.3.x", std::nullopt, ""},
    {"v1.2.3.4", std::nullopt, ""},
};

TEST(ReleaseVersion, ParsesExactlyFourNumbersUpTo65535AndShowsThemPlainly) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const std::optional<ReleaseVersion> parsed = ReleaseVersion::Parse(c.text);
    // An assertion that ends the test, because the lines below read c.parsed and may do so only
    // when both sides hold a value.
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->parts, c.parsed->parts);
    EXPECT_EQ(parsed->Text(), c.shown);
    EXPECT_EQ(ReleaseVersion::Parse(parsed->Text()), parsed);
  }
}

struct OrderCase {
  ReleaseVersion lower, higher;
};

// Number by number from the left, each as a number, never as text.
const OrderCase kOrderCases[] = {
    {V(1, 0, 0, 0), V(2, 0, 0, 0)},
    {V(1, 9, 9, 9), V(2, 0, 0, 0)},
    {V(2, 1, 0, 7), V(2, 1, 0, 8)},
    {V(2, 1, 0, 65535), V(2, 1, 1, 0)},
    {V(2, 9, 0, 0), V(2, 10, 0, 0)},
    {V(0, 0, 0, 0), V(0, 0, 0, 1)},
    {V(65534, 65535, 65535, 65535), V(65535, 0, 0, 0)},
};

TEST(ReleaseVersion, ComparesNumberByNumberFromTheLeft) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.lower.Text() + " < " + c.higher.Text());
    EXPECT_TRUE(c.lower < c.higher);
    EXPECT_TRUE(c.higher > c.lower);
    EXPECT_TRUE(c.lower <= c.higher);
    EXPECT_TRUE(c.higher >= c.lower);
    EXPECT_TRUE(c.lower != c.higher);
    EXPECT_FALSE(c.lower == c.higher);
    EXPECT_FALSE(c.higher < c.lower);
    EXPECT_FALSE(c.higher <= c.lower);
    EXPECT_FALSE(c.lower >= c.higher);
    EXPECT_FALSE(c.lower > c.higher);
  }
  // Equal versions separate <= from < and >= from >, which the strictly ordered pairs above cannot
  // do.
  const ReleaseVersion same = V(2, 1, 0, 7);
  EXPECT_TRUE(same == V(2, 1, 0, 7));
  EXPECT_TRUE(same <= V(2, 1, 0, 7));
  EXPECT_TRUE(same >= V(2, 1, 0, 7));
  EXPECT_FALSE(same < V(2, 1, 0, 7));
  EXPECT_FALSE(same != V(2, 1, 0, 7));
}

}  // namespace
