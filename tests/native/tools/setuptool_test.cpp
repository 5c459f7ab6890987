// setuptool pack and unpack as the publisher runs them.
#include <gtest/gtest.h>

#include "tests/native/engine/test_support.h"

namespace {

const std::string kPassword = "Test pw ";

const Tree kAsciiContent = {
    {"bin/", "<folder>"},       {"bin/tool.dll", RandomBytes(1 << 20, 11)},
    {"bin/leeg/", "<folder>"},  {"DATA/", "<folder>"},
    {"DATA/FOTO/", "<folder>"}, {"DATA/FOTO/a.jpg", RandomBytes(30000, 12)},
    {"leeg.txt", ""},
};

Tree WithAccentedName(Tree tree) {
  tree["caf\xC3\xA9 cr\xC3\xA8me.txt"] = std::string(200000, 'x') + "einde";
  return tree;
}

// setuptool marks names as UTF-8; Info-ZIP zip here does not, so its
// archives keep to ASCII names (others would read as code page 437).
const Tree kContent = WithAccentedName(kAsciiContent);

// The password goes in a file beside the folder, its bytes exactly.
std::string Setuptool(const std::string& command, const std::string& archive,
                      const std::string& folder, const std::string& password = kPassword) {
  const std::string passwordFile = folder + ".password";
  WriteBytes(passwordFile, password);
  return std::string(SETUPTOOL) + " " + command + " --password-file " + Quoted(passwordFile) + " " +
         Quoted(archive) + " " + Quoted(folder) + " > /dev/null 2>&1";
}

TEST(SetuptoolPack, MakesWhatInfoZipUnzipUnpacksByteForByte) {
  TempFolder dir;
  MakeTree(dir.path() / "src", kContent);
  const std::string zip = dir / "main.zip";
  ASSERT_EQ(Shell(Setuptool("pack", zip, dir / "src")), 0);
  ASSERT_EQ(Shell(std::string(UNZIP) + " -q -P " + Quoted(kPassword) + " " + Quoted(zip) + " -d " +
                  Quoted(dir / "out")),
            0);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "out"), kContent), "");
}

TEST(SetuptoolPack, ReplacesAnArchiveInsideTheFolderWithoutPackingIt) {
  TempFolder dir;
  MakeTree(dir.path() / "src", kContent);
  const std::string zip = dir / "src/main.zip";
  WriteBytes(zip, "an older archive");
  ASSERT_EQ(Shell(Setuptool("pack", zip, dir / "src")), 0);
  ASSERT_EQ(Shell(Setuptool("unpack", zip, dir / "out")), 0);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "out"), kContent), "");
}

TEST(SetuptoolUnpack, UnpacksZipArchivesAndFailsOnAWrongPassword) {
  TempFolder dir;
  MakeTree(dir.path() / "src", kAsciiContent);
  const std::string zip = dir / "data.zip";
  ASSERT_EQ(Shell("cd " + Quoted(dir / "src") + " && zip -q -r -P " + Quoted(kPassword) + " " +
                  Quoted(zip) + " ."),
            0);
  EXPECT_EQ(Shell(Setuptool("unpack", zip, dir / "out")), 0);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "out"), kAsciiContent), "");
  EXPECT_EQ(Shell(Setuptool("unpack", zip, dir / "wrong", "Test pw")), 1);  // blank left off
  // One final line end is no part of the password; the blank before it is.
  EXPECT_EQ(Shell(Setuptool("unpack", zip, dir / "lf", kPassword + "\n")), 0);
  EXPECT_EQ(Shell(Setuptool("unpack", zip, dir / "crlf", kPassword + "\r\n")), 0);
  EXPECT_EQ(Shell(Setuptool("unpack", zip, dir / "two", kPassword + "\n\n")), 1);
}

// The archive's end record, without a comment: the central directory's
// offset is its last field but two.
uint32_t DirectoryOffset(const std::string& archive) {
  const std::string end = archive.substr(archive.size() - 22);
  uint32_t offset = 0;
  for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<unsigned char>(end[16 + i]);
  return offset;
}

// With --journal, as the wizard's steps: an archive whose last entry fails
// leaves the folder it unpacked over as it was, the shop's own file and
// all; without, the entries before it stay replaced.
TEST(SetuptoolUnpack, WithTheJournalAFailureLeavesTheFolderAsItWas) {
  TempFolder dir;
  const Tree release = {{"a.bin", RandomBytes(100000, 21)}, {"z.bin", RandomBytes(100000, 22)}};
  const Tree installed = {{"a.bin", "old a"}, {"z.bin", "old z"}, {"eigen.txt", "van de winkel"}};
  MakeTree(dir.path() / "src", release);
  const std::string good = dir / "good.zip";
  ASSERT_EQ(Shell(Setuptool("pack", good, dir / "src")), 0);
  // A byte inside the last entry's data, which ends where the directory begins.
  std::string bytes = ReadBytes(good);
  bytes[DirectoryOffset(bytes) - 5000] ^= 0x5A;
  const std::string damaged = dir / "damaged.zip";
  WriteBytes(damaged, bytes);

  MakeTree(dir.path() / "plain", installed);
  EXPECT_EQ(Shell(Setuptool("unpack", damaged, dir / "plain")), 1);
  EXPECT_NE(TreeDiff(TreeOf(dir.path() / "plain"), installed), "") << "nothing was replaced";

  MakeTree(dir.path() / "till", installed);
  EXPECT_EQ(Shell(Setuptool("unpack --journal", damaged, dir / "till")), 1);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "till"), installed), "");

  EXPECT_EQ(Shell(Setuptool("unpack --journal", good, dir / "till")), 0);
  Tree upgraded = release;
  upgraded["eigen.txt"] = installed.at("eigen.txt");
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "till"), upgraded), "");

  // A folder the run made is removed again.
  EXPECT_EQ(Shell(Setuptool("unpack --journal", damaged, dir / "new")), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "new"));
}

TEST(SetuptoolPack, RefusesBadArguments) {
  TempFolder dir;
  const std::string pw = Quoted(dir / "pw");
  WriteBytes(dir / "pw", kPassword);
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"pack", 2},
      {"pack --password-file " + pw + " only.zip", 2},
      {"pack -p pw a.zip " + Quoted(dir.path().string()), 2},
      // A password on the command line is refused: process lists show it.
      {"pack --password pw a.zip " + Quoted(dir.path().string()), 2},
      {"unpack --password pw a.zip " + Quoted(dir / "out"), 2},
      {"pack --password-file " + pw + " " + Quoted(dir / "a.zip") + " " + Quoted(dir / "missing"),
       1},
      {"pack --password-file " + Quoted(dir / "no-pw") + " " + Quoted(dir / "a.zip") + " " +
           Quoted(dir.path().string()),
       1},
      {"unpack --password-file " + pw + " " + Quoted(dir / "missing.zip") + " " +
           Quoted(dir / "out"),
       1},
      {"unpack --password-file " + Quoted(dir / "no-pw") + " " + Quoted(dir / "missing.zip") + " " +
           Quoted(dir / "out"),
       1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shell(std::string(SETUPTOOL) + " " + c.args + " > /dev/null 2>&1"), c.status)
        << c.args;
}

}  // namespace
