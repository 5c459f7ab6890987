/*
 * Checks the text helpers for messages and paths, which work on the text alone, so no named file
 * has to exist. The closing-period and path tests each walk a table of inputs and expected
 * results, printing the input when a row fails. Format is held against snprintf for the
 * conversions it writes, and against literal text for those it copies through. No state is shared,
 * so the tests may run in any order.
 */
#include "platform/base/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// The limit takes in space (0x20), "!" (0x21), ")" (0x29), "," (0x2C), "-" (0x2D) and "." (0x2E);
// digits and letters lie above it. In UTF-8 "ï" ends in byte 0xAF, which is -81 as a signed char
// and would wrongly pass as a low code. Empty text stays empty.
TEST(ClosingPeriod, AddedUnlessTheTextEndsInACodeUpTo0x2E) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Schijf vol", "Schijf vol."},
      {"Klaar.", "Klaar."},
      {"Let op!", "Let op!"},
      {"Fout (5)", "Fout (5)"},
      {"a-", "a-"},
      {"a,", "a,"},
      {"regel ", "regel "},
      {"map/", "map/."},  // "/" is 0x2F
      {"4", "4."},
      {"geïnstalleerd", "geïnstalleerd."},
      {"ï", "ï."},  // the last character, not its last byte
      {"Cannot open file C:\\x\\default.mo", "Cannot open file C:\\x\\default.mo."},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WithClosingPeriod(c.text), c.shown) << c.text;
}

// Backslash, slash and colon all count, and the last one wins whichever kind it is. Without a
// separator the whole text is the name; with one at the end the name is empty.
TEST(FileNamePart, IsWhatFollowsTheLastSeparator) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\MOLVENAR\\main.zip", "main.zip"},
      {"D:\\Gegevens\\DATA\\data.zip", "data.zip"},
      {"C:data.zip", "data.zip"},
      {"archief/upgrade.zip", "upgrade.zip"},
      {"\\\\server\\share\\map/data.zip", "data.zip"},
      {"main.zip", "main.zip"},
      {"C:\\MOLVENAR\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FileNamePart(c.path), c.name) << c.path;
}

// The separator stays with the folder, so "C:" and "data.zip" join to the path again. That fails
// for "map/upgrade.zip": FileNamePart drops "map/" and this returns nothing.
TEST(FolderPart, IsUpToTheLastBackslashOrColon) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\MOLVENAR\\Molvenar.EXE", "C:\\MOLVENAR\\"},
      {"C:data.zip", "C:"},
      {"\\\\server\\share\\x.zip", "\\\\server\\share\\"},
      {"map/upgrade.zip", ""},  // a forward slash is no folder end here
      {"main.zip", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FolderPart(c.path), c.folder) << c.path;
}

// Empty text becomes a lone backslash, and a doubled one at the end is left as it is.
TEST(WithTrailingBackslash, AddsOneOnlyWhenMissing) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\MOLVENAR", "C:\\MOLVENAR\\"},
      {"C:\\MOLVENAR\\", "C:\\MOLVENAR\\"},
      {"D:\\Winkel data\\\\", "D:\\Winkel data\\\\"},
      {"C:", "C:\\"},
      {"", "\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::WithTrailingBackslash(c.path), c.expected) << c.path;
}

// Format writes the conversions the messages use as the C library does:
// each case is formatted both ways and compared.
#define SAME_AS_PRINTF(...)                                            \
  do {                                                                 \
    char printed[256];                                                 \
    std::snprintf(printed, sizeof printed, __VA_ARGS__);               \
    EXPECT_EQ(platform::Format(__VA_ARGS__), printed) << #__VA_ARGS__; \
  } while (0)

// Each argument is evaluated twice, so it must have no side effects. Results must stay under 256
// characters, or snprintf cuts its copy and the two differ.
TEST(Format, WritesTheMessagesConversionsAsPrintfDoes) {
  SAME_AS_PRINTF("plain text, no conversion");
  SAME_AS_PRINTF("%s", "");
  SAME_AS_PRINTF("Cannot write %s", "C:\\MOLVENAR\\Molvenar.exe");
  SAME_AS_PRINTF("Cannot replace %s\r\n%s", "a.txt", "Toegang geweigerd.");
  SAME_AS_PRINTF("Refused %.*s: the name would land outside the base folder", 5, "../../x");
  SAME_AS_PRINTF("[%.*s]", -1, "all of it");
  // A negative width from an argument means left-aligned: -6 with "w" gives "w" and five spaces,
  // while 6 gives five spaces and "w".
  SAME_AS_PRINTF("[%.0s][%.3s][%10s][%-10s][%*s][%-*s]", "x", "abcdef", "right", "left", 6, "w", -6,
                 "w");
  SAME_AS_PRINTF("needs %llu bytes, %llu are free", 18446744073709551615ull, 0ull);
  SAME_AS_PRINTF("%lld %lld %lld", LLONG_MIN, LLONG_MAX, -1ll);
  SAME_AS_PRINTF("%d %d %d %i", 0, -7, INT_MIN, INT_MAX);
  SAME_AS_PRINTF("%u %u %lu %ld %ld", 0u, UINT_MAX, ULONG_MAX, LONG_MIN, 42l);
  SAME_AS_PRINTF("%02u-%02u-%04u %02u:%02u:%02u", 1u, 12u, 2026u, 0u, 5u, 59u);
  SAME_AS_PRINTF("%03u %04X %04X %x %X %08x", 7u, 0xABu, 0x12345u, 0xbeefu, 0xbeefu, 0x1du);
  SAME_AS_PRINTF("%5d|%-5d|%05d|%+d|% d|%+05d|%-+5d|", 42, 42, -42, 42, 42, 42, 42);
  // A precision switches the zero flag off: "%08.3d" of 5 is five spaces and "005". Zero with
  // precision 0 prints nothing, yet "%#o" of 0 still prints "0".
  SAME_AS_PRINTF("%.3d|%8.3d|%08.3d|%.0d|%.0u|%#x|%#X|%#o|%#o|%o", 5, -5, 5, 0, 0u, 255u, 255u, 8u,
                 0u, 8u);
  SAME_AS_PRINTF("%hd %hu %hhd %hhu", static_cast<short>(-1234), static_cast<unsigned short>(65535),
                 static_cast<signed char>(-5), static_cast<unsigned char>(200));
  SAME_AS_PRINTF("%zu %zd %jd", static_cast<size_t>(123456), static_cast<ptrdiff_t>(-9),
                 static_cast<intmax_t>(-10));
  SAME_AS_PRINTF("%c%c|%3c|%-3c|", 'o', 'k', 'x', 'y');
  SAME_AS_PRINTF("100%% klaar, %d%%", 50);
}

#undef SAME_AS_PRINTF

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
// The expected texts are written out because an unknown conversion is undefined behaviour in
// snprintf. Flags, width and precision are copied too, and conversions before it are still filled
// in.
TEST(Format, CopiesAConversionItDoesNotWrite) {
  EXPECT_EQ(platform::Format("a %q b"), "a %q b");
  EXPECT_EQ(platform::Format("ends in %"), "ends in %");
  EXPECT_EQ(platform::Format("%s and %5.2q", "x"), "x and %5.2q");
}
#pragma GCC diagnostic pop

}  // namespace
