// Path rules on ANSI texts, including double-byte code pages where 0x5C can
// be the trail byte of a character rather than a backslash.
#include <gtest/gtest.h>

#include "shortcut/ansi_text.h"

namespace {

constexpr UINT kWestern = 1252;
constexpr UINT kJapanese = 932;
// "ソ" in code page 932: lead byte 0x83, trail byte 0x5C.
const std::string kSo = "\x83\x5C";

TEST(AnsiText, AddTrailingBackslash) {
  struct Case {
    std::string text;
    UINT codePage;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\Bureaublad", kWestern, "C:\\Bureaublad\\"},
      {"C:\\Bureaublad\\", kWestern, "C:\\Bureaublad\\"},
      {"", kWestern, "\\"},
      {"C:", kWestern, "C:\\"},
      {"C:\\" + kSo, kJapanese, "C:\\" + kSo + "\\"},
      {"C:\\" + kSo + "\\", kJapanese, "C:\\" + kSo + "\\"},
      // In a single-byte code page the same bytes end with a backslash.
      {"C:\\" + kSo, kWestern, "C:\\" + kSo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddTrailingBackslash(c.text, c.codePage), c.expected) << c.text << " cp " << c.codePage;
  }
}

TEST(AnsiText, FolderPart) {
  struct Case {
    std::string text;
    UINT codePage;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\MOLVENAR\\Molvenar.EXE", kWestern, "C:\\MOLVENAR\\"},
      {"Molvenar.EXE", kWestern, ""},
      {"D:Molvenar.EXE", kWestern, "D:"},
      {"\\\\server\\share\\a.exe", kWestern, "\\\\server\\share\\"},
      {"", kWestern, ""},
      {"C:\\" + kSo + "x.exe", kJapanese, "C:\\"},
      {"C:\\" + kSo + "\\x.exe", kJapanese, "C:\\" + kSo + "\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderPart(c.text, c.codePage), c.expected) << c.text << " cp " << c.codePage;
  }
}

TEST(AnsiText, Utf8ToAnsiWithinTheCodePage) {
  if (GetACP() != kWestern) GTEST_SKIP() << "expects a Western system code page";
  EXPECT_EQ(Utf8ToAnsi("C:\\MOLVENAR\\"), "C:\\MOLVENAR\\");
  EXPECT_EQ(Utf8ToAnsi("C:\\Caf\xC3\xA9\\"), "C:\\Caf\xE9\\");
  EXPECT_EQ(AnsiToWide("Caf\xE9"), L"Caf\u00E9");
}

}  // namespace
