// What the engine tells tools about where it writes an entry
// (engine/engine_tools.h), held against what the engine does: each name is
// unpacked through the engine's own exports, and the files it leaves, or
// its refusal, must be what the answer said.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_abi.h"
#include "engine/engine_tools.h"
#include "tests/native/engine/engine_run.h"
#include "tests/native/engine/test_support.h"
#include "tests/support/zip_craft.h"

namespace {

using Parts = std::vector<std::string>;

struct WrittenCase {
  const char* name;
  std::optional<Parts> path;  // nothing: refused
};

const WrittenCase kCases[] = {
    {"Molvenar.EXE", Parts{"Molvenar.EXE"}},
    {"GLOBAL/WINKEL.DAT", Parts{"GLOBAL", "WINKEL.DAT"}},
    {"GLOBAL\\WINKEL.DAT", Parts{"GLOBAL", "WINKEL.DAT"}},
    {"./FOTO//./a.jpg", Parts{"FOTO", "a.jpg"}},
    {"FOTO/", Parts{"FOTO"}},
    {"./", Parts{}},
    {"caf\xC3\xA9/\xCE\x98.txt", Parts{"caf\xC3\xA9", "\xCE\x98.txt"}},
    {"../evil.txt", std::nullopt},
    {"FOTO/../../evil.txt", std::nullopt},
    {"/etc/evil.txt", std::nullopt},
    {"C:/evil.txt", std::nullopt},
    {"sub/com1.txt", std::nullopt},
    {"a/evil. ", std::nullopt},
    // Names this system could write, but Windows gives a meaning.
    {"a<b.txt", std::nullopt},
    {"file.txt:stream", std::nullopt},
};

// The tree the engine leaves for an entry written at `path` below the base.
Tree TreeAt(const Parts& path, bool folder, const std::string& content) {
  Tree tree;
  std::string at;
  for (size_t i = 0; i < path.size(); ++i) {
    at += path[i];
    const bool last = i + 1 == path.size();
    if (last && !folder) {
      tree[at] = content;
    } else {
      at += "/";
      tree[at] = "<folder>";
    }
  }
  return tree;
}

TEST(EngineToolsOffer, SaysWhereTheEngineWritesAnEntryOrThatItRefusesTheName) {
  const std::string content = "inhoud";
  for (const WrittenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::WrittenPath(c.name), c.path);

    TempFolder dir;
    const std::string name = c.name;
    const bool folder = name.back() == '/';
    // Written as setuptool pack writes, names marked as UTF-8.
    WriteBytes(dir.path() / "a.zip", tests::WriteArchive({{name, content}}, ""));
    fs::create_directory(dir.path() / "base");
    const EngineRun run = RunEngine(EngineCall(dir / "a.zip", dir / "base", nullptr));
    if (c.path) {
      EXPECT_EQ(run.result, 1);
      EXPECT_EQ(run.errors, std::vector<std::string>());
      EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), TreeAt(*c.path, folder, content)), "");
    } else {
      EXPECT_EQ(run.result, 0);
      EXPECT_EQ(run.skip_reasons, std::set<int>{DZ_E_UNSAFE_NAME});
      EXPECT_EQ(run.skipped, std::vector<std::string>{name});
      EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), Tree()), "");
    }
  }
}

}  // namespace
