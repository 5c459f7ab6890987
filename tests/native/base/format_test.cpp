#include "platform/base/format.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
