/*
 * Checks how a catalogue's header text yields its content type and whether that type declares
 * UTF-8. The value ContentTypeOf returns is passed on to DeclaresUtf8, so each row tests the two
 * in sequence.
 */
#include "platform/i18n/catalogue_text.h"

#include <gtest/gtest.h>

using platform::ContentTypeOf;
using platform::DeclaresUtf8;

namespace {

struct HeaderCase {
  const char* header;
  const char* content_type;
  bool utf8;
};

// The field name matches in any letter case, but only at the start of a line and with a blank
// after its colon. The first such line wins, so the ISO-8859-1 row is not UTF-8 despite its second
// line. Blanks around "=" also defeat the charset test.
const HeaderCase kCases[] = {
    {"Project-Id-Version: x\nContent-Type: text/plain; charset=UTF-8\n",
     "text/plain; charset=UTF-8", true},
    {"content-TYPE:   text/plain; Charset=utf-8  \r\n", "text/plain; Charset=utf-8", true},
    {"Content-Type: text/plain; charset=UTF-8", "text/plain; charset=UTF-8", true},
    {"Content-Type: text/plain; charset=ISO-8859-1\nContent-Type: text/plain; charset=UTF-8\n",
     "text/plain; charset=ISO-8859-1", false},
    {"Content-Type: text/plain; charset = UTF-8\n", "text/plain; charset = UTF-8", false},
    {"Content-Type: text/plain; charset=UTF-16\n", "text/plain; charset=UTF-16", false},
    {"Content-Type: text/plain; charset=utf-8; format=flowed\n",
     "text/plain; charset=utf-8; format=flowed", true},
    {"Content-Type:text/plain; charset=UTF-8\n", "", false},
    {"X-Content-Type: text/plain; charset=UTF-8\n", "", false},
    {" Content-Type: text/plain; charset=UTF-8\n", "", false},
    {"Content-Type: \n", "", false},
    {"", "", false},
};

TEST(ContentType, FirstMatchingLineTrimmedAndCharsetTest) {
  for (const HeaderCase& c : kCases) {
    const std::string value = ContentTypeOf(c.header);
    EXPECT_EQ(value, c.content_type) << c.header;
    EXPECT_EQ(DeclaresUtf8(value), c.utf8) << c.header;
  }
}

}  // namespace
