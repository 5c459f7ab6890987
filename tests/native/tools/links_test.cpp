// setuptool pack and release on folders that hold symbolic links: a link
// is packed as what it shows under its own name, as Info-ZIP zip does
// without -y; a link that leads nowhere or round in a circle is refused by
// its path before anything is written. The archives are read back with
// Info-ZIP unzip.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "tests/native/tools/publisher.h"

namespace {

// The names in the archive, in its order, as unzip lists them.
std::vector<std::string> EntryNames(const fs::path& workspace, const std::string& archive) {
  const ToolRun run = RunIn(workspace, std::string(UNZIP) + " -Z1 " + Quoted(archive));
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

// One entry's contents as unzip gives them with the password.
std::string EntryBytes(const fs::path& workspace, const std::string& archive,
                       const std::string& name) {
  const ToolRun run =
      RunIn(workspace, std::string(UNZIP) + " -p -P " + Quoted(Publisher::kPassword) + " " +
                           Quoted(archive) + " " + Quoted(name));
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

struct LinkCase {
  const char* what;
  std::string links;  // shell, run in the program folder (main/) once it is written
  // Packed: every name in the archive in order, and where the bytes of the
  // named entries come from in the source trees ("main/..", "upgrade/..").
  std::vector<std::string> names;
  std::map<std::string, std::string> bytesFrom;
  // Refused: the link the message names, below main/, and why.
  std::string link;
  std::string reason;
};

const LinkCase kLinkCases[] = {
    {"a file link, under its own name with its target's bytes",
     "ln -s ../Molvenar.EXE bin/start.exe",
     {"Molvenar.EXE", "bin/", "bin/start.exe", "bin/tool.dll", "leeg/"},
     {{"bin/start.exe", "main/Molvenar.EXE"}, {"Molvenar.EXE", "main/Molvenar.EXE"}},
     "",
     ""},
    {"a folder link, walked as a folder under its own name",
     "ln -s bin gereedschap",
     {"Molvenar.EXE", "bin/", "bin/tool.dll", "gereedschap/", "gereedschap/tool.dll", "leeg/"},
     {{"gereedschap/tool.dll", "main/bin/tool.dll"}, {"bin/tool.dll", "main/bin/tool.dll"}},
     "",
     ""},
    {"a link to a folder outside, through a link to a link",
     "ln -s ../upgrade/bin nieuw-echt && ln -s nieuw-echt nieuw",
     {"Molvenar.EXE", "bin/", "bin/tool.dll", "leeg/", "nieuw-echt/", "nieuw-echt/tool.dll",
      "nieuw/", "nieuw/tool.dll"},
     {{"nieuw/tool.dll", "upgrade/bin/tool.dll"}},
     "",
     ""},
    {"a dangling link",
     "ln -s weg.dll bin/oud.dll",
     {},
     {},
     "bin/oud.dll",
     ": a link to weg.dll, which does not exist"},
    {"a folder link back to its own folder's parent",
     "ln -s .. bin/terug",
     {},
     {},
     "bin/terug",
     ": a link to .., a folder above it: it would hold itself without end"},
    // bin/naar-leeg/naar-bin would be bin again, below itself.
    {"two folder links that lead to each other",
     "ln -s ../leeg bin/naar-leeg && ln -s ../bin leeg/naar-bin",
     {},
     {},
     "bin/naar-leeg/naar-bin",
     ": a link to ../bin, a folder above it"},
    {"file links in a circle",
     "ln -s rond-b rond-a && ln -s rond-a rond-b",
     {},
     {},
     "rond-a",
     ": a link to rond-b in a circle of links"},
};

// Each case packed by itself and released: the same walk of the same folder.
TEST(SetuptoolLinks, PacksALinkAsWhatItShowsUnderItsOwnNameAndRefusesOneThatLeadsNowhere) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    Publisher p;
    p.WriteSources();
    ASSERT_EQ(RunIn(p.root() / "main", c.links).status, 0);
    WriteBytes(p.root() / "main.zip", "an earlier archive");

    const ToolRun pack = Setuptool(p.root(), "pack --password-file password.txt main.zip main");
    const ToolRun release = p.Release("release");
    if (c.link.empty()) {
      EXPECT_EQ(pack.status, 0) << pack.err;
      EXPECT_EQ(pack.err, "");
      EXPECT_EQ(release.status, 0) << release.err;
      for (const std::string archive : {"main.zip", "release/main.zip"}) {
        SCOPED_TRACE(archive);
        EXPECT_EQ(EntryNames(p.root(), archive), c.names);
        for (const auto& [name, source] : c.bytesFrom) {
          const std::string bytes = EntryBytes(p.root(), archive, name);
          EXPECT_TRUE(bytes == ReadBytes(p.root() / source))
              << name << ": " << bytes.size() << " bytes, not those of " << source;
        }
      }
      continue;
    }
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.err.find("pack failed: main/" + c.link + c.reason), std::string::npos)
        << pack.err;
    EXPECT_TRUE(ReadBytes(p.root() / "main.zip") == "an earlier archive");
    EXPECT_FALSE(fs::exists(p.root() / "main.zip.~pack"));

    EXPECT_EQ(release.status, 1);
    EXPECT_NE(release.err.find("main/" + c.link + c.reason), std::string::npos) << release.err;
    EXPECT_NE(release.err.find("release: nothing written to release\n"), std::string::npos)
        << release.err;
    EXPECT_FALSE(fs::exists(p.root() / "release"));
  }
}

}  // namespace
