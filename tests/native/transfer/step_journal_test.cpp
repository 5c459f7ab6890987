// A step made all or nothing, with the real engine: an archive unpacked over
// an installed tree through the step's journal, failed at every file (the
// engine's fault point) or cut at every point of the journal, is undone to
// the tree as it was, byte for byte; committed, it leaves the new tree and
// nothing of the journal.
#include "transfer/step_journal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "engine/engine_tools.h"
#include "engine/unpack_archive.h"
#include "platform/base/change_journal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_craft.h"
#include "zipformat/byte_source.h"

namespace {

namespace fs = std::filesystem;
using State = platform::JournalReport::State;

using Tree = std::map<std::string, std::string>;  // path -> bytes, "<folder>" for a folder
const std::string kFolder = "<folder>";

Tree Snapshot(const fs::path& root) {
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      tree[name] = kFolder;
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}

void MakeTree(const fs::path& root, const Tree& tree) {
  fs::create_directories(root);
  for (const auto& [name, bytes] : tree) {
    if (bytes == kFolder) {
      fs::create_directories(root / name);
      continue;
    }
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << bytes;
  }
}

// Counts what the engine reports; a batch is good with no error message.
class Reporter : public engine::UnpackReporter {
 public:
  void Total(uint64_t) override {}
  void Progress(uint64_t) override {}
  void Message(int error, const std::string&, const std::string*) override {
    if (error != 0) ++errors;
  }
  void Skipped(int, const std::string&) override {}
  std::optional<std::string> AskPassword(const std::string&) override { return std::nullopt; }
  bool Cancelled() override { return false; }
  int errors = 0;
};

struct Cut {};

// The installed program, and a release that replaces some of it, adds files
// in new folders and leaves the rest alone.
const Tree kInstalled = {{"Molvenar.EXE", "program 1"},
                         {"LEESMIJ.TXT", "readme 1"},
                         {"bin", kFolder},
                         {"bin/tool.dll", "tool 1"},
                         {"eigen.txt", "the shop's own"}};
const std::vector<std::pair<std::string, std::string>> kRelease = {
    {"Molvenar.EXE", "program 2"},
    {"bin/", ""},
    {"bin/tool.dll", "tool 2"},
    {"locale/nl/default.mo", "catalogue"},
    {"LEESMIJ.TXT", "readme 2"}};

class StepJournalTest : public testing::Test {
 protected:
  void SetUp() override {
    archive_ = (temp_.path() / "release.zip").string();
    std::ofstream(archive_, std::ios::binary) << tests::WriteArchive(kRelease, "geheim");
    folder_ = temp_.path() / "MOLVENAR";
  }
  void TearDown() override { unsetenv("E2E_ENGINE_FAULT"); }

  // The step: journal begun, the archive's changes written down, unpacked.
  // True when the engine reported no error.
  bool Step(std::optional<transfer::StepJournal>& journal, platform::JournalOptions options = {}) {
    journal.emplace(folder_.string(), false, std::move(options));
    zipformat::InputFile source(archive_);
    journal->WillUnpack(source, folder_.string());
    engine::UnpackOptions unpack;
    unpack.archive = archive_;
    unpack.base_folder = folder_.string();
    unpack.password = "geheim";
    Reporter reporter;
    engine::UnpackArchive(unpack, reporter);
    return reporter.errors == 0;
  }

  void Fresh() {
    fs::remove_all(folder_);
    MakeTree(folder_, kInstalled);
  }

  tests::TempFolder temp_{"step-journal-test"};
  std::string archive_;
  fs::path folder_;
};

TEST_F(StepJournalTest, CommittedLeavesTheReleaseAndNothingOfTheJournal) {
  Fresh();
  std::optional<transfer::StepJournal> journal;
  ASSERT_TRUE(Step(journal));
  EXPECT_EQ(journal->Commit().state, State::kCleared);
  Tree wanted = kInstalled;
  for (const auto& [name, bytes] : kRelease)
    wanted[name.back() == '/' ? name.substr(0, name.size() - 1) : name] =
        name.back() == '/' ? kFolder : bytes;
  wanted["locale"] = wanted["locale/nl"] = kFolder;
  EXPECT_EQ(Snapshot(folder_), wanted);
}

TEST_F(StepJournalTest, AFailureAtEveryFileIsUndoneToTheTreeAsItWas) {
  for (int placed = 0; placed < 4; ++placed) {
    SCOPED_TRACE("fails after " + std::to_string(placed) + " file(s)");
    Fresh();
    setenv("E2E_ENGINE_FAULT", ("fail-after=" + std::to_string(placed)).c_str(), 1);
    std::optional<transfer::StepJournal> journal;
    EXPECT_FALSE(Step(journal));
    const platform::JournalReport report = journal->Undo();
    EXPECT_EQ(report.state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), kInstalled);
  }
}

TEST_F(StepJournalTest, ARunCutAtEveryPointOfItsJournalIsUndoneByTheNext) {
  int points = 0;
  {
    Fresh();
    platform::JournalOptions counting;
    counting.fault = [&points](int step) { points = step; };
    std::optional<transfer::StepJournal> journal;
    ASSERT_TRUE(Step(journal, counting));
  }
  ASSERT_GT(points, 5);
  for (int at = 1; at <= points; ++at) {
    SCOPED_TRACE("cut at point " + std::to_string(at));
    Fresh();
    platform::JournalOptions options;
    options.fault = [at](int step) {
      if (step == at) throw Cut{};
    };
    {
      std::optional<transfer::StepJournal> journal;
      EXPECT_THROW(Step(journal, options), Cut);
    }  // the run is gone
    EXPECT_EQ(platform::UndoLeftover(folder_.string()).state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), kInstalled);
  }
}

TEST_F(StepJournalTest, NamesTheFilesTheArchiveWillWrite) {
  Fresh();
  transfer::StepJournal journal(folder_.string(), false);
  zipformat::InputFile source(archive_);
  std::vector<std::string> files = journal.WillUnpack(source, folder_.string());
  for (std::string& file : files)
    file = fs::path(file).lexically_relative(folder_).generic_string();
  EXPECT_EQ(files, (std::vector<std::string>{"Molvenar.EXE", "bin/tool.dll", "locale/nl/default.mo",
                                             "LEESMIJ.TXT"}));
  EXPECT_EQ(journal.Undo().state, State::kUndone);
  EXPECT_EQ(Snapshot(folder_), kInstalled);
}

// A copy beside a file that a run cut short left where the engine writes
// its own: the step keeps it aside and removes it, so the engine writes
// under the name the journal holds, never under one it does not. A failed
// step gives it back byte for byte; a committed one leaves nothing of it.
TEST_F(StepJournalTest, ACopyACutRunLeftBesideAFileIsKeptAsideThenGone) {
  const std::string scratch = engine::ScratchName("Molvenar.EXE");
  ASSERT_FALSE(scratch.empty());
  Tree before = kInstalled;
  before[scratch] = "half a copy of a run cut short";
  for (int placed = 0; placed < 4; ++placed) {
    SCOPED_TRACE("fails after " + std::to_string(placed) + " file(s)");
    Fresh();
    MakeTree(folder_, {{scratch, before[scratch]}});
    setenv("E2E_ENGINE_FAULT", ("fail-after=" + std::to_string(placed)).c_str(), 1);
    std::optional<transfer::StepJournal> journal;
    EXPECT_FALSE(Step(journal));
    EXPECT_EQ(journal->Undo().state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), before);
  }
  unsetenv("E2E_ENGINE_FAULT");
  Fresh();
  MakeTree(folder_, {{scratch, before[scratch]}});
  std::optional<transfer::StepJournal> journal;
  ASSERT_TRUE(Step(journal));
  EXPECT_EQ(journal->Commit().state, State::kCleared);
  Tree wanted = kInstalled;
  for (const auto& [name, bytes] : kRelease)
    wanted[name.back() == '/' ? name.substr(0, name.size() - 1) : name] =
        name.back() == '/' ? kFolder : bytes;
  wanted["locale"] = wanted["locale/nl"] = kFolder;
  EXPECT_EQ(Snapshot(folder_), wanted);
}

}  // namespace
