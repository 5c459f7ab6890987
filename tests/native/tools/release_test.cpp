// setuptool release: three archives packed, signed and checked as the wizard
// will meet them, moved into the output folder only when every check holds.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "tests/native/tools/publisher.h"
#include "zipformat/byte_source.h"
#include "zipformat/zip_directory.h"
#include "zipformat/zip_release.h"

namespace {

// What is below `root` whose name starts with `prefix`: the work folders a
// run leaves behind.
std::vector<std::string> Leftovers(const fs::path& root, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& de : fs::directory_iterator(root)) {
    const std::string name = de.path().filename().string();
    // A name shorter than the prefix compares unequal, so it needs no length check of its own.
    if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
  }
  return found;
}

std::string Sha256Sum(const fs::path& file) {
  const ToolRun run =
      RunIn(file.parent_path(), std::string(SHA256SUM) + " " + Quoted(file.filename().string()));
  // sha256sum prints the digest as 64 hex digits before the file name; the rest of the line is cut
  // off.
  return run.out.substr(0, 64);
}

// Reads release.txt line by line in its fixed order: heading, date, key, then one line for each
// archive. The file's claims are held against values got elsewhere: the key id from verify, the
// size from the file system, the digest from sha256sum and the entry count from the source tree.
TEST(SetuptoolRelease, MakesSignedArchivesThatGiveBackTheirFoldersAndRecordsThem) {
  Publisher p;
  p.WriteSources();
  const ToolRun run = p.Release("release");
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path out = p.root() / "release";
  std::vector<std::string> names;
  for (const auto& de : fs::directory_iterator(out)) names.push_back(de.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"data.zip", "main.zip", "release.txt", "upgrade.zip"}));
  // Work folders start with a dot, the output folder's name and ".release", so for this output
  // with ".release.release"; the shorter prefix here catches those too.
  EXPECT_TRUE(Leftovers(p.root(), ".release").empty());

  // The key id as verify names it.
  const ToolRun verified = Setuptool(p.root(), "verify --key uitgever.pub.pem release/main.zip");
  // The match points into verified.out, so `verified` has to live until keyMatch[1] has been read
  // below.
  std::smatch keyMatch;
  ASSERT_TRUE(std::regex_search(verified.out, keyMatch, std::regex("with key ([0-9a-f]{16})")));

  std::istringstream record(ReadBytes(out / "release.txt"));
  std::string line;
  std::getline(record, line);
  EXPECT_EQ(line, "# setuptool release");
  std::getline(record, line);
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(date: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << line;
  std::getline(record, line);
  EXPECT_EQ(line, "key: " + keyMatch[1].str());
  // The order matters: each turn of the loop takes the next line of the record, so this list has
  // to follow the order in which release.txt names the archives.
  const struct {
    std::string name;
    const Tree& source;
  } archives[] = {{"main.zip", p.main}, {"upgrade.zip", p.upgrade}, {"data.zip", p.data}};
  for (const auto& a : archives) {
    SCOPED_TRACE(a.name);
    const fs::path zip = out / a.name;
    std::getline(record, line);
    // Folders count as entries: main has Molvenar.EXE, bin/, bin/tool.dll and leeg/, which makes
    // entries=4, and upgrade has entries=2.
    EXPECT_EQ(line, a.name + ": size=" + std::to_string(fs::file_size(zip)) + " entries=" +
                        std::to_string(a.source.size()) + " sha256=" + Sha256Sum(zip));
    // Each archive as the wizard takes it: signed for its own name and
    // unpacking with the password to its folder.
    EXPECT_EQ(Setuptool(p.root(), "verify --key uitgever.pub.pem " + Quoted(zip.string())).status,
              0);
    EXPECT_EQ(Setuptool(p.root(), "unpack --password-file password.txt " + Quoted(zip.string()) +
                                      " " + Quoted("unpacked-" + a.name))
                  .status,
              0);
    // Compared with the tree in memory rather than the folder on disk, so a release that altered
    // its own source folder could not hide a difference.
    EXPECT_EQ(TreeDiff(TreeOf(p.root() / ("unpacked-" + a.name)), a.source), "");
  }
  // The three archive lines have used up the record; another line would mean release.txt holds
  // something this test does not know.
  EXPECT_FALSE(std::getline(record, line)) << line;
}

// "2.1.0.7", or "none".
std::string ReleaseOf(const fs::path& archive) {
  // The release is looked up by way of the zip end record, so `archive` has to be a complete
  // archive. One that carries no release gives "none", which cannot be mistaken for a dotted
  // version.
  zipformat::InputFile file(archive.string());
  const std::optional<zipformat::ReleaseVersion> release =
      zipformat::ReadArchiveRelease(file, *zipformat::FindEndRecord(file));
  return release ? release->Text() : "none";
}

// Releases twice into the same folder, first with a version and then without. The second run shows
// that the version comes from the option alone and is not carried over from the archives or the
// record it replaces.
TEST(SetuptoolRelease, WithAVersionEachArchiveCarriesItAndReleaseTxtNamesIt) {
  Publisher p;
  p.WriteSources();
  const ToolRun run = p.Release("release", "--version 2.1.0.7");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Released release 2.1.0.7 into release, signed with key "),
            std::string::npos)
      << run.out;
  const fs::path out = p.root() / "release";
  const std::string record = ReadBytes(out / "release.txt");
  // One pattern across the line breaks fixes the place of the version line as well as its text:
  // right after the key and right before the first archive.
  EXPECT_TRUE(std::regex_search(
      record, std::regex("\nkey: [0-9a-f]{16}\nversion: 2\\.1\\.0\\.7\nmain\\.zip: size=")))
      << record;
  const struct {
    std::string name;
    const Tree& source;
  } archives[] = {{"main.zip", p.main}, {"upgrade.zip", p.upgrade}, {"data.zip", p.data}};
  for (const auto& a : archives) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(ReleaseOf(out / a.name), "2.1.0.7");
    EXPECT_EQ(
        Setuptool(p.root(), "verify --key uitgever.pub.pem " + Quoted((out / a.name).string()))
            .status,
        0);
    const fs::path unpacked = p.root() / ("unzip-" + a.name);
    // Unpacked with Info-ZIP unzip and not with setuptool, so that an archive carrying a version
    // is shown to remain readable to another zip program.
    ASSERT_EQ(
        RunIn(p.root(), std::string(UNZIP) + " -q -P " + Quoted(Publisher::kPassword) + " " +
                            Quoted((out / a.name).string()) + " -d " + Quoted(unpacked.string()))
            .status,
        0);
    EXPECT_EQ(TreeDiff(TreeOf(unpacked), a.source), "");
  }

  // Made again without --version: no release in the archives or the record.
  const ToolRun plain = p.Release("release");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("Released without a release version into release"), std::string::npos)
      << plain.out;
  EXPECT_EQ(ReadBytes(out / "release.txt").find("version:"), std::string::npos);
  for (const auto& a : archives) EXPECT_EQ(ReleaseOf(out / a.name), "none") << a.name;
}

TEST(SetuptoolRelease, ReplacesAnEarlierReleaseAndLeavesOtherFilesInTheFolder) {
  Publisher p;
  p.WriteSources();
  ASSERT_EQ(p.Release("release").status, 0);
  WriteBytes(p.root() / "release/notes.txt", "release 6");
  // Kept in memory now, because the second release overwrites the file.
  const std::string oldMain = ReadBytes(p.root() / "release/main.zip");
  p.main["bin/tool.dll"] = "version 7";
  p.WriteSources();
  // The trailing slash names the same folder as before; the release must still replace the
  // archives in it and leave no work folder behind.
  const ToolRun run = p.Release("release/");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadBytes(p.root() / "release/main.zip"), oldMain);
  EXPECT_EQ(ReadBytes(p.root() / "release/notes.txt"), "release 6");
  // The size ties release.txt to the new main.zip: tool.dll shrank from 20000 bytes to a few, so a
  // record left from the first release would give another size.
  EXPECT_NE(
      ReadBytes(p.root() / "release/release.txt")
          .find("main.zip: size=" + std::to_string(fs::file_size(p.root() / "release/main.zip"))),
      std::string::npos);
  EXPECT_TRUE(Leftovers(p.root(), ".release").empty());
}

// One change to a good workspace and what release makes of it. `refusal` is searched for within
// the error output, so a case may give just the part of the message that matters to it.
struct LayoutCase {
  const char* what;
  std::function<void(Publisher&)> change;  // to the trees, before they are written
  std::string shell;                       // run in the workspace after
  std::string options;
  std::string refusal;  // empty: the release is made
};

// With "FOTO/" before it this makes a name of 5 + 60 = 65 characters, one over the default limit;
// substr(1) drops one for exactly 64. It has to stay above kLayoutCases, which reads it while
// being initialised.
const std::string kLong60(60, 'n');

const LayoutCase kLayoutCases[] = {
    {"no Molvenar.EXE in main.zip or upgrade.zip",
     [](Publisher& p) { p.main.erase("Molvenar.EXE"); }, "", "",
     "release refused: main.zip, upgrade.zip: neither holds Molvenar.EXE at its top, where the "
     "desktop shortcut points\n"},
    {"Molvenar.EXE in a folder, not at the top",
     [](Publisher& p) {
       // Copied before the erase, since the bytes are taken from the entry that goes away.
       p.main["bin/Molvenar.EXE"] = p.main["Molvenar.EXE"];
       p.main.erase("Molvenar.EXE");
     },
     "", "", "neither holds Molvenar.EXE at its top"},
    {"Molvenar.EXE in upgrade.zip only",
     [](Publisher& p) {
       p.upgrade["Molvenar.EXE"] = p.main["Molvenar.EXE"];
       p.main.erase("Molvenar.EXE");
     },
     "", "", ""},
    // Windows finds the shortcut's target in any case.
    {"molvenar.exe in lower case",
     [](Publisher& p) {
       p.main["molvenar.exe"] = p.main["Molvenar.EXE"];
       p.main.erase("Molvenar.EXE");
     },
     "", "", ""},
    {"no GLOBAL/WINKEL.DAT in data.zip", [](Publisher& p) { p.data.erase("GLOBAL/WINKEL.DAT"); },
     "", "",
     "release refused: data.zip: holds no GLOBAL/WINKEL.DAT, by which Setup.exe recognises a data "
     "set\n"},
    {"WINKEL.DAT at the top of data.zip",
     [](Publisher& p) {
       p.data.erase("GLOBAL/WINKEL.DAT");
       p.data["WINKEL.DAT"] = "winkel";
     },
     "", "", "data.zip: holds no GLOBAL/WINKEL.DAT"},
    {"a data name of 65 characters", [](Publisher& p) { p.data["FOTO/" + kLong60] = "x"; }, "", "",
     "release refused: data.zip: the entry name FOTO\\" + kLong60 +
         " has 65 characters, more than the 64 the build allows for (SETUP_DATA_LONGEST_NAME; "
         "give it with --data-longest-name)\n"},
    {"a data name of 64 characters",
     [](Publisher& p) { p.data["FOTO/" + kLong60.substr(1)] = "x"; }, "", "", ""},
    {"a data name of 65 characters, the build allowing for 65",
     [](Publisher& p) { p.data["FOTO/" + kLong60] = "x"; }, "", "--data-longest-name 65", ""},
    {"a data name of 20 characters, the build allowing for 19",
     [](Publisher& p) { p.data["FOTO/123456789012345"] = "x"; }, "", "--data-longest-name 19",
     "the entry name FOTO\\123456789012345 has 20 characters, more than the 19"},
    // Packing leaves out what is not a folder or a file; the comparison of
    // what unpacks with the folder finds it missing.
    {"a pipe in the program folder", [](Publisher&) {}, "mkfifo main/pijp", "",
     "release refused: main.zip: unpacked, it differs from main: pijp is not a regular file\n"},
    {"a password no Setup.exe can have", [](Publisher&) {}, "printf 'Proef12' > password.txt", "",
     "must be eight characters, the last a blank"},
};

// Each case starts from a good release, so a refusal has something to spoil. The changed sources
// are then released into that folder and into one that does not exist yet; the first must stay as
// it was and the second must not appear.
TEST(SetuptoolRelease, RefusesWhatTheWizardCannotUseAndLeavesTheOutputFolderAsItWas) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.what);
    Publisher p;
    p.WriteSources();
    ASSERT_EQ(p.Release("release").status, 0);  // the release before
    const Tree before = TreeOf(p.root() / "release");
    c.change(p);
    p.WriteSources();
    // Runs after WriteSources, which removes and rebuilds the source folders: a pipe made in main/
    // any earlier would be gone again.
    if (!c.shell.empty()) ASSERT_EQ(RunIn(p.root(), c.shell).status, 0);

    // Into the earlier release's folder and into a new one.
    for (const std::string out : {"release", "new-release"}) {
      // An accepted case also runs twice, so it is shown to work both over an earlier release and
      // into a new folder.
      const ToolRun run = p.Release(out, c.options);
      if (c.refusal.empty()) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(p.root() / out / "release.txt"));
        continue;
      }
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("release: nothing written to " + out + "\n"), std::string::npos)
          << run.err;
      EXPECT_EQ(run.out, "");
      if (out == "release")
        EXPECT_EQ(TreeDiff(TreeOf(p.root() / out), before), "");
      else
        EXPECT_FALSE(fs::exists(p.root() / out));
      // The work folder takes its name from the output folder, so the prefix is ".release.release"
      // in the first turn and ".new-release.release" in the second.
      EXPECT_EQ(Leftovers(p.root(), "." + out + ".release"), std::vector<std::string>());
    }
  }
}

TEST(SetuptoolRelease, RefusesAnOutputFolderInsideASourceFolder) {
  Publisher p;
  p.WriteSources();
  const ToolRun run = p.Release("main/release");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lies inside main"), std::string::npos) << run.err;
  // The refusal has to come before the output folder is made, or main would hold a release/ that
  // its tree does not have.
  EXPECT_EQ(TreeDiff(TreeOf(p.root() / "main"), p.main), "");
}

// The sources, key and password are all good here, so only the arguments can be the cause of a
// refusal.
TEST(SetuptoolRelease, RefusesBadArguments) {
  Publisher p;
  p.WriteSources();
  // A folder, the password file or the key is left out, or there is an argument too many or an
  // option given twice. For the name length 0 and 201 fall outside the accepted range and 6x has a
  // trailing letter; a version needs four numbers, and 65536 is one more than 16 bits hold.
  const char* const cases[] = {
      "release",
      "release --key uitgever.pem main upgrade data out",
      "release --password-file password.txt main upgrade data out",
      "release --password-file password.txt --key uitgever.pem main upgrade data",
      "release --password-file password.txt --key uitgever.pem main upgrade data out more",
      "release --password-file password.txt --key uitgever.pem --key uitgever.pem main upgrade "
      "data out",
      "release --password-file password.txt --key uitgever.pem --data-longest-name 0 main "
      "upgrade data out",
      "release --password-file password.txt --key uitgever.pem --data-longest-name 201 main "
      "upgrade data out",
      "release --password-file password.txt --key uitgever.pem --data-longest-name 6x main "
      "upgrade data out",
      "release --password-file password.txt --key uitgever.pem --version 2.1.0 main upgrade data "
      "out",
      "release --password-file password.txt --key uitgever.pem --version 2.1.0.65536 main upgrade "
      "data out",
      "release --password-file password.txt --key uitgever.pem --version 2.1.0.7 --version 2.1.0.7 "
      "main upgrade data out",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const ToolRun run = Setuptool(p.root(), args);
    // Misuse of the command line ends with status 2 and the usage text, apart from status 1, which
    // the tests above expect when the arguments are fine but the release is refused.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: setuptool release"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(p.root() / "out"));
}

}  // namespace
