// The change journal: a step's changes below one folder undone as a whole,
// by the run itself or, after the run was cut short at any point, by the
// next. Every case compares the whole tree, byte for byte, with the tree
// before the step or after it. Built natively and for Windows (Wine).
#include "platform/base/change_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/files.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/base/utf.h"
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using platform::AsideCopy;
using platform::ChangeJournal;
using platform::JournalOptions;
using platform::JournalReport;
using platform::KeptAside;
using State = platform::JournalReport::State;

fs::path Native(const std::string& utf8) { return fs::u8path(utf8); }

// A folder's tree: relative path ('/' between parts) -> "<folder>", or the
// file's bytes after "rw:" or "ro:" (read-only).
using Tree = std::map<std::string, std::string>;
const std::string kFolder = "<folder>";

Tree Snapshot(const std::string& folder) {
  Tree tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(Native(folder))) {
    const std::string relative = e.path().lexically_relative(Native(folder)).generic_u8string();
    if (e.is_directory()) {
      tree[relative] = kFolder;
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool read_only = (e.status().permissions() & fs::perms::owner_write) == fs::perms::none;
    tree[relative] = (read_only ? "ro:" : "rw:") + bytes;
  }
  return tree;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path.u8string();
}

void MakeTree(const std::string& folder, const Tree& tree) {
  for (const auto& [relative, what] : tree) {  // a folder sorts before what is in it
    const fs::path path = Native(folder) / Native(relative);
    if (what == kFolder) {
      fs::create_directories(path);
      continue;
    }
    WriteFile(path, what.substr(3));
    if (what.compare(0, 3, "ro:") == 0)
      fs::permissions(path,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
  }
}

// One change a step makes, as the installation makes it: recorded first,
// then made. A replacement renames a new copy over the file.
struct Op {
  enum Kind { kReplace, kRemove, kAdd, kFolder };
  Kind kind;
  std::string path;
  std::string bytes;
};

void Apply(ChangeJournal& journal, const std::string& folder, const Op& op) {
  const std::string path = platform::JoinPath(folder, op.path);
  switch (op.kind) {
    case Op::kReplace:
      journal.WillReplace(path);
      platform::ReplaceWithNewCopy(path, path + ".new", [&op](platform::NewFile& file) {
        if (!file.Write(op.bytes.data(), op.bytes.size())) throw platform::SetupError("write");
      });
      break;
    case Op::kRemove:
      journal.WillReplace(path);
      platform::RemoveFile(path);
      break;
    case Op::kAdd: {
      journal.WillAdd(path);
      unsigned long error = 0;
      const std::unique_ptr<platform::NewFile> file = platform::NewFile::CreateNew(path, error);
      if (!file || !file->Write(op.bytes.data(), op.bytes.size()) || !file->Close())
        throw platform::SetupError("cannot add " + path);
      break;
    }
    case Op::kFolder:
      journal.WillCreateFolder(path);
      if (!platform::MakeFolder(path)) throw platform::SetupError("cannot make " + path);
      break;
  }
}

// The tree the ops should leave.
Tree After(Tree tree, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::kReplace:
      case Op::kAdd:
        tree[op.path] = "rw:" + op.bytes;
        break;
      case Op::kRemove:
        tree.erase(op.path);
        break;
      case Op::kFolder:
        tree[op.path] = kFolder;
        break;
    }
  }
  return tree;
}

struct Case {
  const char* name;
  Tree before;
  std::vector<Op> ops;
};

const std::string kLarge(200000, 'x');  // more than one buffer of a copy

const Case kCases[] = {
    {"replace",
     {{"Molvenar.EXE", "rw:old program"},
      {"LEESMIJ.TXT", "ro:old text"},
      {"groot.bin", "rw:" + kLarge + "old"},
      {"lib", kFolder},
      {"lib/engine.dll", "rw:old engine"}},
     {{Op::kReplace, "Molvenar.EXE", "new program"},
      {Op::kReplace, "LEESMIJ.TXT", "new text"},
      {Op::kReplace, "groot.bin", kLarge + "new"},
      {Op::kReplace, "lib/engine.dll", "new engine"}}},
    {"add",
     {{"Molvenar.EXE", "rw:program"}},
     {{Op::kAdd, "nieuw.dll", "dll"}, {Op::kAdd, "prijzen-caf\xc3\xa9.txt", "\xe2\x82\xac 2,50"}}},
    {"create_folder",
     {{"DATA", kFolder}},
     {{Op::kFolder, "DATA", ""},  // there already: nothing to undo
      {Op::kFolder, "locale", ""},
      {Op::kFolder, "locale/nl", ""},
      {Op::kAdd, "locale/nl/default.mo", "catalogue"}}},
    {"mixed",
     {{"Molvenar.EXE", "rw:v1"},
      {"oud.dll", "rw:obsolete"},
      {"DATA", kFolder},
      {"DATA/WINKEL.DAT", "rw:shop"}},
     {{Op::kReplace, "Molvenar.EXE", "v2"},  // main.zip
      {Op::kFolder, "locale", ""},
      {Op::kAdd, "locale/nl.mo", "mo"},
      {Op::kRemove, "oud.dll", ""},
      {Op::kReplace, "Molvenar.EXE", "v3"},  // upgrade.zip: recorded before
      {Op::kAdd, "nieuw.dll", "a"},
      {Op::kReplace, "nieuw.dll", "b"}}},  // added, then replaced
};

std::string JournalText(const std::string& journal_folder);

// Case and copy kind by name in test output.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

}  // namespace

namespace platform {
void PrintTo(AsideCopy how, std::ostream* out) {
  *out << (how == AsideCopy::kCopy ? "copies" : "links");
}
}  // namespace platform

namespace {

struct Cut {};

// Throws Cut at step `at` (0: never); counts the steps reached.
struct Cutter {
  int at = 0;
  int reached = 0;
  std::function<void(int)> Hook() {
    return [this](int step) {
      reached = step;
      if (step == at) throw Cut{};
    };
  }
};

class JournalTest : public testing::Test {
 protected:
  void SetUp() override { NewFolder(); }
  void TearDown() override {
    journal_.reset();
    temp_.reset();
  }

  // A new empty folder to work in; the one before goes. Its name is not
  // plain ASCII, so paths are UTF-8 all the way.
  void NewFolder() {
    temp_.reset();
    temp_.emplace("journal-test-\xc3\xa9");
    folder_ = temp_->path().u8string();
  }

  // A fresh copy of `before` in the folder.
  void Fresh(const Tree& before) {
    journal_.reset();
    NewFolder();
    MakeTree(folder_, before);
    ASSERT_EQ(Snapshot(folder_), before);
  }

  // Begins a journal and makes the ops; what the hook throws passes, with
  // the journal as far as it came in journal_.
  void Run(const std::vector<Op>& ops, JournalOptions options) {
    journal_ = ChangeJournal::Begin(folder_, std::move(options));
    for (const Op& op : ops) Apply(*journal_, folder_, op);
  }

  std::string Path(const std::string& relative) const {
    return platform::JoinPath(folder_, relative);
  }
  std::string JournalFolder() const { return Path(platform::kJournalFolderName); }

  std::optional<tests::TempFolder> temp_;
  std::string folder_;
  std::unique_ptr<ChangeJournal> journal_;
};

// ---------------------------------------------------------------------------
// The table: each case, with the old copies as links and as copies.

class JournalCases : public JournalTest,
                     public testing::WithParamInterface<std::tuple<Case, AsideCopy>> {
 protected:
  const Case& Scenario() const { return std::get<0>(GetParam()); }
  JournalOptions Options(Cutter* cutter = nullptr) const {
    JournalOptions options;
    options.aside = std::get<1>(GetParam());
    if (cutter) options.fault = cutter->Hook();
    return options;
  }
  // The steps a whole run reaches: the ops, then the commit.
  void CountSteps(int& ops, int& with_commit) {
    Fresh(Scenario().before);
    Cutter counting;
    Run(Scenario().ops, Options(&counting));
    ops = counting.reached;
    EXPECT_EQ(journal_->Commit().state, State::kCleared);
    with_commit = counting.reached;
    ASSERT_GT(with_commit, ops);
  }
};

TEST_P(JournalCases, CommitLeavesTheNewTreeAndNothingOfTheJournal) {
  Fresh(Scenario().before);
  Run(Scenario().ops, Options());
  const JournalReport report = journal_->Commit();
  EXPECT_EQ(report.state, State::kCleared);
  EXPECT_TRUE(report.failed.empty());
  EXPECT_EQ(Snapshot(folder_), After(Scenario().before, Scenario().ops));
  EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kNone);
}

TEST_P(JournalCases, UndoPutsBackTheOldTree) {
  Fresh(Scenario().before);
  Run(Scenario().ops, Options());
  ASSERT_NE(Snapshot(folder_), Scenario().before);
  const JournalReport report = journal_->Undo();
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_TRUE(report.failed.empty());
  EXPECT_EQ(Snapshot(folder_), Scenario().before);
  EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kNone);
}

TEST_P(JournalCases, AFailureAtEveryPointIsUndoneByTheRun) {
  int ops = 0, with_commit = 0;
  CountSteps(ops, with_commit);
  for (int at = 1; at <= ops; ++at) {
    SCOPED_TRACE("failed at step " + std::to_string(at));
    Fresh(Scenario().before);
    Cutter cutter{at};
    EXPECT_THROW(Run(Scenario().ops, Options(&cutter)), Cut);
    // Cut inside Begin, no journal reached the caller: the next run's turn.
    const JournalReport report = journal_ ? journal_->Undo() : platform::UndoLeftover(folder_);
    EXPECT_EQ(report.state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), Scenario().before);
  }
}

TEST_P(JournalCases, ARunCutAtEveryPointIsUndoneByTheNext) {
  int ops = 0, with_commit = 0;
  CountSteps(ops, with_commit);
  for (int at = 1; at <= with_commit; ++at) {
    SCOPED_TRACE("cut at step " + std::to_string(at));
    Fresh(Scenario().before);
    Cutter cutter{at};
    EXPECT_THROW(
        {
          Run(Scenario().ops, Options(&cutter));
          journal_->Commit();
        },
        Cut);
    journal_.reset();  // the run is gone: its file is closed, nothing more
    const JournalReport report = platform::UndoLeftover(folder_);
    // Once the commit is on the disk the step stands: only the journal goes.
    const bool committed = at > ops;
    EXPECT_EQ(report.state, committed ? State::kCleared : State::kUndone);
    EXPECT_EQ(Snapshot(folder_),
              committed ? After(Scenario().before, Scenario().ops) : Scenario().before);
  }
}

TEST_P(JournalCases, AnUndoCutAtEveryPointIsFinishedByTheNextRun) {
  int ops = 0, with_commit = 0;
  CountSteps(ops, with_commit);
  int cuts = 0;
  for (int at = ops + 1;; ++at) {
    SCOPED_TRACE("undo cut at step " + std::to_string(at));
    Fresh(Scenario().before);
    Cutter cutter{at};
    Run(Scenario().ops, Options(&cutter));
    try {
      EXPECT_EQ(journal_->Undo().state, State::kUndone);
      break;  // past the last point of the undo
    } catch (const Cut&) {
      ++cuts;
    }
    journal_.reset();
    EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), Scenario().before);
  }
  EXPECT_GE(cuts, 2);
}

TEST_P(JournalCases, ALeftoverUndoCutAtEveryPointIsFinishedByTheNextRun) {
  int cuts = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("leftover undo cut at step " + std::to_string(at));
    Fresh(Scenario().before);
    Run(Scenario().ops, Options());
    journal_.reset();
    Cutter cutter{at};
    JournalOptions options = Options(&cutter);
    try {
      EXPECT_EQ(platform::UndoLeftover(folder_, options).state, State::kUndone);
      EXPECT_EQ(Snapshot(folder_), Scenario().before);
      break;
    } catch (const Cut&) {
      ++cuts;
    }
    EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), Scenario().before);
  }
  EXPECT_GE(cuts, 2);
}

// The files a case's step placed and keeps: what the commit must have
// handed to the disk before its record.
std::set<std::string> PlacedFiles(const Tree& after, const std::vector<Op>& ops) {
  std::set<std::string> placed;
  for (const Op& op : ops)
    if ((op.kind == Op::kAdd || op.kind == Op::kReplace) && after.count(op.path)) placed.insert(op.path);
  return placed;
}

bool HasCommitLine(const std::string& journal_text) {
  return journal_text.find(" commit\n") != std::string::npos;
}

TEST_P(JournalCases, EveryPlacedFileIsOnTheDiskBeforeTheCommitRecord) {
  const Tree after = After(Scenario().before, Scenario().ops);
  const std::set<std::string> placed = PlacedFiles(after, Scenario().ops);
  ASSERT_FALSE(placed.empty());
  Fresh(Scenario().before);
  std::set<std::string> flushed;  // relative, '/' between parts
  std::optional<std::set<std::string>> flushed_at_commit;
  bool flushed_after_commit = false;
  JournalOptions options = Options();
  options.flushed = [&](const std::string& path) {
    ASSERT_TRUE(platform::IsFile(path)) << path;
    std::string relative = fs::u8path(path).lexically_relative(Native(folder_)).generic_u8string();
    flushed.insert(relative);
    if (HasCommitLine(JournalText(JournalFolder()))) flushed_after_commit = true;
  };
  // Runs after each record is on the disk: the first time the commit is
  // there, every file must have gone to the disk before it.
  options.fault = [&](int) {
    if (!flushed_at_commit && platform::IsFolder(JournalFolder()) &&
        HasCommitLine(JournalText(JournalFolder())))
      flushed_at_commit = flushed;
  };
  Run(Scenario().ops, options);
  EXPECT_TRUE(flushed.empty()) << "flushed before the commit was asked for";
  EXPECT_EQ(journal_->Commit().state, State::kCleared);
  ASSERT_TRUE(flushed_at_commit.has_value()) << "no commit record seen";
  EXPECT_EQ(*flushed_at_commit, placed);
  EXPECT_FALSE(flushed_after_commit);

  // A run cut at any flush has written no commit: the next run undoes it.
  for (size_t cut_at = 1; cut_at <= placed.size(); ++cut_at) {
    SCOPED_TRACE("cut at flush " + std::to_string(cut_at));
    Fresh(Scenario().before);
    size_t seen = 0;
    JournalOptions cut = Options();
    cut.flushed = [&](const std::string&) {
      if (++seen == cut_at) throw Cut{};
    };
    Run(Scenario().ops, cut);
    EXPECT_THROW(journal_->Commit(), Cut);
    journal_.reset();
    EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), Scenario().before);
  }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Case, AsideCopy>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == AsideCopy::kCopy ? "_copies" : "_links");
}

INSTANTIATE_TEST_SUITE_P(Steps, JournalCases,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(AsideCopy::kLinkWhereSupported,
                                                          AsideCopy::kCopy)),
                         CaseName);

// ---------------------------------------------------------------------------
// Files another program keeps from being put back or removed.

// Keeps path from being renamed over or removed until Release: on Windows
// as a program that has it open does; on POSIX, where an open file can be
// replaced and the tests may run as root (no read-only folder stops root),
// a folder with something in it takes the file's place.
class Obstruction {
 public:
  explicit Obstruction(const std::string& path) : path_(path) {
#ifdef _WIN32
    held_ = CreateFileW(platform::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(held_, INVALID_HANDLE_VALUE);
#else
    fs::remove(Native(path));
    fs::create_directory(Native(path));
    WriteFile(Native(path) / "inside", "x");
#endif
  }
  ~Obstruction() { Release(); }
  void Release() {
#ifdef _WIN32
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
#else
    std::error_code ignored;
    if (fs::is_directory(Native(path_))) fs::remove_all(Native(path_), ignored);
#endif
  }

 private:
  std::string path_;
#ifdef _WIN32
  HANDLE held_ = INVALID_HANDLE_VALUE;
#endif
};

bool Names(const std::vector<std::string>& lines, const std::string& path) {
  for (const std::string& line : lines)
    if (line.compare(0, path.size() + 1, path + ":") == 0) return true;
  return false;
}

TEST_F(JournalTest, AFileThatCannotBePutBackKeepsTheJournalForTheNextRun) {
  const Tree before = {{"Molvenar.EXE", "rw:old"}, {"LEESMIJ.TXT", "rw:text"}};
  Fresh(before);
  Run({{Op::kReplace, "Molvenar.EXE", "new"},
       {Op::kReplace, "LEESMIJ.TXT", "new text"},
       {Op::kAdd, "nieuw.dll", "dll"}},
      {});
  Obstruction program(Path("Molvenar.EXE"));
  Obstruction library(Path("nieuw.dll"));

  const JournalReport first = journal_->Undo();
  EXPECT_EQ(first.state, State::kIncomplete);
  EXPECT_EQ(first.failed.size(), 2u);
  EXPECT_TRUE(Names(first.failed, Path("Molvenar.EXE")));
  EXPECT_TRUE(Names(first.failed, Path("nieuw.dll")));
  EXPECT_EQ(first.put_back, std::vector<std::string>{Path("LEESMIJ.TXT")});
  EXPECT_TRUE(fs::is_directory(Native(JournalFolder())));
  journal_.reset();

  // Still in the way: the next run cannot finish either, and keeps it.
  const JournalReport second = platform::UndoLeftover(folder_);
  EXPECT_EQ(second.state, State::kIncomplete);
  EXPECT_TRUE(Names(second.failed, Path("Molvenar.EXE")));
  EXPECT_TRUE(fs::is_directory(Native(JournalFolder())));

  program.Release();
  library.Release();
  const JournalReport third = platform::UndoLeftover(folder_);
  EXPECT_EQ(third.state, State::kUndone);
  EXPECT_EQ(third.put_back, std::vector<std::string>{Path("Molvenar.EXE")});
  EXPECT_TRUE(third.failed.empty());
  EXPECT_EQ(Snapshot(folder_), before);
}

// ---------------------------------------------------------------------------
// Leftovers.

TEST_F(JournalTest, ALiveJournalIsLeftAlone) {
  const Tree before = {{"Molvenar.EXE", "rw:old"}};
  Fresh(before);
  Run({{Op::kReplace, "Molvenar.EXE", "new"}, {Op::kAdd, "nieuw.dll", "dll"}}, {});
  const Tree during = Snapshot(folder_);
  EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kLive);
  EXPECT_EQ(Snapshot(folder_), during);
  EXPECT_THROW(ChangeJournal::Begin(folder_), platform::SetupError);
  EXPECT_EQ(journal_->Undo().state, State::kUndone);
  EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(JournalTest, NoJournalNothingToDo) {
  const Tree before = {{"Molvenar.EXE", "rw:program"}, {"DATA", kFolder}};
  Fresh(before);
  const JournalReport report = platform::UndoLeftover(folder_);
  EXPECT_EQ(report.state, State::kNone);
  EXPECT_TRUE(report.put_back.empty() && report.removed.empty() && report.failed.empty());
  EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(JournalTest, ABeginWaitsUntilTheLeftoverIsUndone) {
  const Tree before = {{"Molvenar.EXE", "rw:old"}};
  Fresh(before);
  Run({{Op::kReplace, "Molvenar.EXE", "new"}}, {});
  journal_.reset();
  EXPECT_THROW(ChangeJournal::Begin(folder_), platform::SetupError);
  const JournalReport report = platform::UndoLeftover(folder_);
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_EQ(report.put_back, std::vector<std::string>{Path("Molvenar.EXE")});
  EXPECT_EQ(Snapshot(folder_), before);
  journal_ = ChangeJournal::Begin(folder_);
  EXPECT_EQ(journal_->Commit().state, State::kCleared);
  EXPECT_EQ(Snapshot(folder_), before);
}

std::string JournalText(const std::string& journal_folder) {
  std::ifstream in(Native(journal_folder) / "journal.txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(JournalTest, EachRecordIsOnTheDiskBeforeItsChange) {
  Fresh({{"Molvenar.EXE", "rw:old"}});
  JournalOptions options;
  options.aside = AsideCopy::kCopy;
  journal_ = ChangeJournal::Begin(folder_, options);
  journal_->WillCreateFolder(Path("locale"));
  journal_->WillAdd(platform::JoinPath(Path("locale"), "nl.mo"));
  journal_->WillReplace(Path("Molvenar.EXE"));
  // Read while the run holds it: a reader may look. Each line's sum is the
  // CRC-32 of zlib and of every other tool.
  EXPECT_EQ(JournalText(JournalFolder()),
            "915bc78e molvenar-setup-journal 1\n"
            "be181c2c folder locale\n"
            "ca2cb7ec add locale/nl.mo\n"
            "9fb31a54 replace 1 copy Molvenar.EXE\n");
  EXPECT_EQ(Snapshot(JournalFolder()).at("kept-1"), "rw:old");
}

TEST_F(JournalTest, ALineCutShortOrDamagedIsIgnored) {
  // Files the bad lines name: acting on those lines would remove them.
  const Tree before = {{"Molvenar.EXE", "rw:program"}, {"b.dll", "rw:b"}, {"c.dll", "rw:c"}};
  Fresh(before);
  Run({{Op::kAdd, "a.dll", "a"}}, {});
  journal_.reset();
  {
    std::ofstream out(Native(JournalFolder()) / "journal.txt", std::ios::binary | std::ios::app);
    out << "00000000 add c.dll\n"  // its sum does not match
        << "1c291ca3 add b.d";     // cut short: no line end
  }
  const JournalReport report = platform::UndoLeftover(folder_);
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_EQ(report.ignored_lines, 2);
  EXPECT_EQ(report.removed, std::vector<std::string>{Path("a.dll")});
  EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(JournalTest, AJournalOfAnotherFormatIsNotActedOn) {
  const Tree before = {{"a.dll", "rw:a"},
                       {"SETUP-JOURNAL", kFolder},
                       {"SETUP-JOURNAL/journal.txt",
                        "rw:08529634 molvenar-setup-journal 2\n"
                        "a7c8ae1c add a.dll\n"}};
  Fresh(before);
  const JournalReport report = platform::UndoLeftover(folder_);
  EXPECT_EQ(report.state, State::kIncomplete);
  EXPECT_TRUE(Names(report.failed, platform::JoinPath(JournalFolder(), "journal.txt")));
  EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(JournalTest, ACreatedFolderThatIsNotEmptyStays) {
  Fresh({{"a.dll", "rw:a"}});
  Run({{Op::kFolder, "plugins", ""}, {Op::kAdd, "plugins/p.dll", "p"}}, {});
  WriteFile(Native(Path("plugins")) / "notities.txt", "the user's");  // not the step's
  const JournalReport report = journal_->Undo();
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_EQ(report.removed, std::vector<std::string>{Path(platform::JoinPath("plugins", "p.dll"))});
  EXPECT_EQ(report.kept, std::vector<std::string>{Path("plugins")});
  EXPECT_EQ(
      Snapshot(folder_),
      (Tree{{"a.dll", "rw:a"}, {"plugins", kFolder}, {"plugins/notities.txt", "rw:the user's"}}));
}

// ---------------------------------------------------------------------------
// What is recorded, and how the old copy is kept.

TEST_F(JournalTest, KeepsTheOldCopyAsAskedAndSaysHow) {
  Fresh({{"a.dll", "rw:a"}, {"b.dll", "rw:b"}, {"c.dll", "ro:c"}});
  JournalOptions links;
  journal_ = ChangeJournal::Begin(folder_, links);
  const KeptAside linked = journal_->WillReplace(Path("a.dll"));
  EXPECT_EQ(linked.how, KeptAside::How::kLink) << linked.why_not_linked;
  EXPECT_TRUE(
      platform::SameFileObject(platform::JoinPath(JournalFolder(), "kept-1"), Path("a.dll")));
  EXPECT_EQ(journal_->WillReplace(Path("a.dll")).how, KeptAside::How::kRecorded);
  const KeptAside read_only = journal_->WillReplace(Path("c.dll"));
#ifdef _WIN32
  // A replacement clears the mark of the file it renames over, and a link
  // shares it: a read-only file is copied, and the result says why.
  EXPECT_EQ(read_only.how, KeptAside::How::kCopy);
  EXPECT_FALSE(read_only.why_not_linked.empty());
#else
  EXPECT_EQ(read_only.how, KeptAside::How::kLink) << read_only.why_not_linked;
#endif
  EXPECT_EQ(journal_->Commit().state, State::kCleared);

  JournalOptions copies;
  copies.aside = AsideCopy::kCopy;
  journal_ = ChangeJournal::Begin(folder_, copies);
  const KeptAside copied = journal_->WillReplace(Path("b.dll"));
  EXPECT_EQ(copied.how, KeptAside::How::kCopy);
  EXPECT_TRUE(copied.why_not_linked.empty());
  EXPECT_FALSE(
      platform::SameFileObject(platform::JoinPath(JournalFolder(), "kept-1"), Path("b.dll")));
  EXPECT_EQ(journal_->Commit().state, State::kCleared);
  EXPECT_EQ(Snapshot(folder_), (Tree{{"a.dll", "rw:a"}, {"b.dll", "rw:b"}, {"c.dll", "ro:c"}}));
}

TEST_F(JournalTest, RefusesWhatItCouldNotUndoRight) {
  const Tree before = {{"a.dll", "rw:a"}, {"DATA", kFolder}};
  Fresh(before);
  journal_ = ChangeJournal::Begin(folder_);
  struct Refusal {
    const char* what;
    std::function<void()> call;
  };
  const std::string outside = (fs::temp_directory_path() / "elders.dll").u8string();
  const Refusal refusals[] = {
      {"adding a file that is there", [&] { journal_->WillAdd(Path("a.dll")); }},
      {"replacing a file that is not there", [&] { journal_->WillReplace(Path("b.dll")); }},
      {"replacing a folder", [&] { journal_->WillReplace(Path("DATA")); }},
      {"a folder where a file is", [&] { journal_->WillCreateFolder(Path("a.dll")); }},
      {"a path outside the folder", [&] { journal_->WillAdd(outside); }},
      {"a path that climbs out", [&] { journal_->WillAdd(Path("DATA/../../x.dll")); }},
      {"the folder itself", [&] { journal_->WillReplace(folder_); }},
      {"the journal's own files",
       [&] { journal_->WillAdd(platform::JoinPath(JournalFolder(), "kept-9")); }},
  };
  for (const Refusal& refusal : refusals)
    EXPECT_THROW(refusal.call(), platform::SetupError) << refusal.what;
  EXPECT_EQ(journal_->Undo().state, State::kUndone);
  EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(JournalTest, NothingIsRecordedAfterTheUndoHasBegun) {
  Fresh({{"a.dll", "rw:a"}});
  Run({{Op::kAdd, "b.dll", "b"}}, {});
  Obstruction held(Path("b.dll"));
  EXPECT_EQ(journal_->Undo().state, State::kIncomplete);
  EXPECT_THROW(journal_->WillAdd(Path("c.dll")), platform::SetupError);
  EXPECT_THROW(journal_->Commit(), platform::SetupError);
  held.Release();
  EXPECT_EQ(journal_->Undo().state, State::kUndone);
  EXPECT_EQ(Snapshot(folder_), (Tree{{"a.dll", "rw:a"}}));
}

// ---------------------------------------------------------------------------
// Lines and paths another account may have written or changed.

// A journal line as the journal writes it: the CRC-32 of the record first.
std::string SoundLine(const std::string& record) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char c : record) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(~crc));
  return std::string(sum) + ' ' + record + '\n';
}

// A leftover journal whose sound lines name paths outside the folder, and
// links planted where its paths lead: each is left alone and named as
// refused, everything else is undone, and the journal goes (a hostile
// line never makes every later run fail). The files outside, which acting
// on those lines would remove or overwrite, are unchanged.
TEST_F(JournalTest, AnUndoActsOnlyBelowItsFolderAndThroughNoLink) {
  Fresh({});
  const std::string root = folder_;
  folder_ = Path("MOLVENAR");
  const Tree outside_before = {{"x", "rw:outside"}, {"y", "rw:outside y"},
                               {"Windows", kFolder}, {"Windows/x", "rw:system file"},
                               {"z", "rw:outside z"}};
  const std::string outside = platform::JoinPath(root, "outside");
  fs::create_directories(Native(outside));
  fs::create_directories(Native(folder_));
  MakeTree(outside, outside_before);
  const Tree before = {{"Molvenar.EXE", "rw:old"}, {"sub", kFolder}, {"sub/a.dll", "rw:a"}};
  MakeTree(folder_, before);
  struct Line {
    const char* what;
    std::string record;
    bool refused;  // else undone as usual
  };
  std::vector<Line> lines = {
      {"climbs out", "add ../outside/x", true},
      {"a drive", "add C:/x", true},
      {"absolute", "add /x", true},
      {"a stream", "add Molvenar.EXE:evil", true},
      {"a copy put back outside", "replace 1 copy ../../outside/Windows/x", true},
      {"a folder outside", "folder ../outside/Windows", true},
      {"added", "add nieuw.dll", false},
      {"replaced", "replace 2 copy Molvenar.EXE", false},
  };
  MakeTree(folder_, {{"SETUP-JOURNAL", kFolder},
                     {"SETUP-JOURNAL/kept-1", "rw:hostile bytes"},
                     {"SETUP-JOURNAL/kept-2", "rw:old"},
                     {"nieuw.dll", "rw:new"}});
  fs::permissions(Native(Path("Molvenar.EXE")), fs::perms::owner_write, fs::perm_options::add);
  WriteFile(Native(Path("Molvenar.EXE")), "new");
  // A hard link to a file outside, where the step added a file.
  fs::create_hard_link(Native(outside) / "z", Native(Path("hard.dll")));
  lines.push_back({"a file with another link", "add hard.dll", true});
  Tree expected_after = before;
  expected_after["hard.dll"] = "rw:outside z";
#ifndef _WIN32
  // A folder on the way, and the last part, made links to the outside.
  fs::create_directory_symlink(Native(outside), Native(Path("linked")));
  fs::create_symlink(Native(outside) / "y", Native(Path("y.dll")));
  lines.push_back({"a folder on the way is a link", "add linked/x", true});
  lines.push_back({"a folder on the way is a link", "replace 1 copy linked/Windows/x", true});
  lines.push_back({"the file is a link", "add y.dll", true});
  lines.push_back({"the folder is a link", "folder linked", true});
  expected_after["linked"] = kFolder;  // the links themselves stay
  expected_after["y.dll"] = "rw:outside y";
#endif
  std::string text = SoundLine("molvenar-setup-journal 1");
  size_t refusals = 0;
  for (const Line& line : lines) {
    text += SoundLine(line.record);
    refusals += line.refused ? 1 : 0;
  }
  WriteFile(Native(JournalFolder()) / "journal.txt", text);

  const JournalReport report = platform::UndoLeftover(folder_);
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_TRUE(report.failed.empty()) << report.failed.front();
  EXPECT_EQ(report.refused.size(), refusals);
  for (const Line& line : lines)
    if (line.refused) {
      const std::string name = line.record.substr(line.record.rfind(' ') + 1);
      const bool named = std::any_of(report.refused.begin(), report.refused.end(),
                                     [&](const std::string& r) { return r.find(name) != std::string::npos; });
      EXPECT_TRUE(named) << line.what << ": " << line.record;
    }
  EXPECT_EQ(report.put_back, std::vector<std::string>{Path("Molvenar.EXE")});
  EXPECT_EQ(report.removed, std::vector<std::string>{Path("nieuw.dll")});
  EXPECT_EQ(Snapshot(outside), outside_before);
  EXPECT_EQ(Snapshot(folder_), expected_after);
  EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kNone);
}

#ifndef _WIN32
// The path is checked when the undo acts, not when it was written: a run's
// own folder swapped for a link to the outside while the step ran leaves
// the outside alone.
TEST_F(JournalTest, AFolderMadeALinkDuringTheStepIsNotFollowed) {
  Fresh({});
  const std::string outside = Path("outside");
  fs::create_directories(Native(outside));
  MakeTree(outside, {{"nl.mo", "rw:not the step's"}});
  folder_ = Path("MOLVENAR");
  fs::create_directories(Native(folder_));
  MakeTree(folder_, {{"Molvenar.EXE", "rw:program"}});
  Run({{Op::kFolder, "locale", ""}, {Op::kAdd, "locale/nl.mo", "mo"}}, {});
  fs::rename(Native(Path("locale")), Native(platform::JoinPath(outside, "moved")));
  fs::create_directory_symlink(Native(outside), Native(Path("locale")));
  const JournalReport report = journal_->Undo();
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_EQ(report.refused.size(), 2u);
  EXPECT_TRUE(report.removed.empty());
  EXPECT_EQ(Snapshot(outside),
            (Tree{{"nl.mo", "rw:not the step's"}, {"moved", kFolder}, {"moved/nl.mo", "rw:mo"}}));
}
#endif

// Each writer of a step, over files that are there and were recorded: the
// undo gives back their old bytes, so no writer wrote into a file object
// the journal keeps as a link (a downloaded archive an earlier run left,
// the copy beside a file that a run cut short left).
TEST_F(JournalTest, NoWriterWritesIntoTheOldCopy) {
  const auto bytes = [](platform::NewFile& file) { return file.Write("new bytes", 9); };
  const auto beside = [&](platform::BesideCopy how) {
    return [&, how](const std::string& folder) {
      const std::string path = platform::JoinPath(folder, "Setup.exe");
      EXPECT_EQ(platform::WriteBesideThenReplace(path, path + ".new", how, bytes, nullptr).step,
                platform::BesideStep::kDone);
    };
  };
  struct Writer {
    const char* name;
    Tree before;
    std::function<void(const std::string& folder)> write;
  };
  const Writer writers[] = {
      {"created waiting",
       {{"main.zip", "rw:an archive an earlier run left"}},
       [](const std::string& folder) {
         unsigned long error = 0;
         auto file =
             platform::NewFile::CreateWaiting(platform::JoinPath(folder, "main.zip"), nullptr, error);
         ASSERT_TRUE(file && file->Write("new bytes", 9) && file->Close()) << error;
       }},
      {"a copy beside created waiting",
       {{"Setup.exe", "rw:old"}, {"Setup.exe.new", "rw:left by a run cut short"}},
       beside(platform::BesideCopy::kWaiting)},
      {"a copy beside created new",
       {{"Setup.exe", "rw:old"}, {"Setup.exe.new", "rw:left by a run cut short"}},
       beside(platform::BesideCopy::kNew)},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    Fresh(writer.before);
    journal_ = ChangeJournal::Begin(folder_);
    for (const auto& [relative, what] : writer.before)
      ASSERT_EQ(journal_->WillReplace(Path(relative)).how, KeptAside::How::kLink);
    writer.write(folder_);
    ASSERT_NE(Snapshot(folder_), writer.before);
    EXPECT_EQ(journal_->Undo().state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), writer.before);
  }
}

}  // namespace

// A step that made the folder it protects (a first installation) leaves no
// folder behind when it is undone, by itself or by the next run after a cut
// at any point; something else put in the folder meanwhile keeps it.
TEST_F(JournalTest, AFolderTheStepMadeGoesWithItsUndo) {
  const std::vector<Op> ops = {{Op::kAdd, "Molvenar.EXE", "program"},
                               {Op::kFolder, "locale", ""},
                               {Op::kAdd, "locale/nl.mo", "mo"}};
  JournalOptions made;
  made.folder_made = true;
  const auto begin = [&](Cutter* cutter) {
    Fresh({});
    folder_ = Path("MOLVENAR");
    ASSERT_TRUE(platform::MakeFolder(folder_));
    JournalOptions options = made;
    if (cutter) options.fault = cutter->Hook();
    Run(ops, options);
  };

  begin(nullptr);
  JournalReport report = journal_->Undo();
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_FALSE(platform::PathExists(folder_));
  EXPECT_NE(std::find(report.removed.begin(), report.removed.end(), folder_), report.removed.end());

  Cutter counting;
  begin(&counting);
  const int ops_steps = counting.reached;
  EXPECT_EQ(journal_->Commit().state, State::kCleared);
  EXPECT_TRUE(platform::IsFile(Path("Molvenar.EXE")));  // a commit keeps the folder
  const int all_steps = counting.reached;

  for (int at = 1; at <= all_steps; ++at) {
    SCOPED_TRACE("cut at step " + std::to_string(at));
    Cutter cutter{at};
    try {
      begin(&cutter);
      journal_->Commit();
    } catch (const Cut&) {
    }
    journal_.reset();
    platform::UndoLeftover(folder_);
    EXPECT_EQ(platform::PathExists(folder_), at > ops_steps);
  }

  begin(nullptr);
  ASSERT_TRUE(platform::MakeFolder(Path("van de winkel")));
  report = journal_->Undo();
  EXPECT_EQ(report.state, State::kUndone);
  EXPECT_EQ(Snapshot(folder_), (Tree{{"van de winkel", kFolder}}));
  EXPECT_NE(std::find(report.kept.begin(), report.kept.end(), folder_), report.kept.end());
}

// Changes recorded together (one archive's worth) reach the disk in one
// write when the batch ends, and only then may be made; a run cut anywhere
// inside the batch, or after it, is undone by the next run to the tree as
// it was, the old copies it made for records never written included.
TEST_F(JournalTest, ChangesRecordedTogetherAreUndoneAfterACutAnywhere) {
  const Tree before = {{"Molvenar.EXE", "rw:v1"}, {"LEESMIJ.TXT", "rw:old"}, {"bin", kFolder}};
  const std::vector<Op> ops = {{Op::kReplace, "Molvenar.EXE", "v2"},
                               {Op::kReplace, "LEESMIJ.TXT", "new"},
                               {Op::kFolder, "bin/nl", ""},
                               {Op::kAdd, "bin/nl/default.mo", "mo"}};
  // Records first, all together; then the changes.
  const auto run = [&](JournalOptions options) {
    journal_ = ChangeJournal::Begin(folder_, std::move(options));
    journal_->Together([&] {
      journal_->WillReplace(Path("Molvenar.EXE"));
      journal_->WillReplace(Path("LEESMIJ.TXT"));
      journal_->WillCreateFolder(Path("bin/nl"));
      journal_->WillAdd(Path("bin/nl/default.mo"));
    });
    for (const Op& op : ops) Apply(*journal_, folder_, op);  // each recorded before
  };
  Cutter counting;
  Fresh(before);
  JournalOptions options;
  options.fault = counting.Hook();
  run(options);
  EXPECT_EQ(Snapshot(folder_).count("Molvenar.EXE"), 1u);
  const int points = counting.reached;
  ASSERT_GE(points, 5);
  for (int at = 1; at <= points; ++at) {
    SCOPED_TRACE("cut at step " + std::to_string(at));
    Fresh(before);
    Cutter cutter{at};
    JournalOptions cut;
    cut.fault = cutter.Hook();
    EXPECT_THROW(run(cut), Cut);
    journal_.reset();
    EXPECT_EQ(platform::UndoLeftover(folder_).state, State::kUndone);
    EXPECT_EQ(Snapshot(folder_), before);
  }

  // A batch that fails records nothing; the run undoes what it kept aside.
  Fresh(before);
  journal_ = ChangeJournal::Begin(folder_);
  EXPECT_THROW(journal_->Together([&] {
    journal_->WillReplace(Path("Molvenar.EXE"));
    throw platform::SetupError("the archive's directory cannot be read");
  }),
               platform::SetupError);
  EXPECT_EQ(journal_->Undo().state, State::kUndone);
  EXPECT_EQ(Snapshot(folder_), before);
}

// A journal kept apart from the folder it protects (a folder standard
// accounts may write, whose journal lives where only administrators do):
// nothing of it lies in the folder, its first lines name the folder, and
// the next run undoes it from its home alone, after a cut at any point of
// every case; a commit clears the home away.
TEST_F(JournalTest, AJournalKeptApartIsUndoneFromItsHomeAlone) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tests::TempFolder homes("journal-home");
    const std::string home = homes / "DATA-JOURNAL";
    Fresh(c.before);
    Cutter counting;
    JournalOptions options;
    options.home = home;
    options.fault = counting.Hook();
    Run(c.ops, options);
    {
      // Closed again before the commit, which removes it.
      std::ifstream in(Native(platform::JoinPath(home, platform::kJournalFileName)));
      std::string header, protects;
      std::getline(in, header);
      std::getline(in, protects);
      EXPECT_EQ(protects.substr(9), "protects " + folder_);
    }
    EXPECT_FALSE(platform::PathExists(JournalFolder()));
    const JournalReport committed = journal_->Commit();
    EXPECT_EQ(committed.state, State::kCleared)
        << testing::PrintToString(committed.journal_left) << testing::PrintToString(committed.kept);
    EXPECT_EQ(Snapshot(folder_), After(c.before, c.ops));
    EXPECT_FALSE(platform::PathExists(home));
    const int points = counting.reached;  // the ops, the commit and the clearing
    for (int at = 1; at <= points; ++at) {
      SCOPED_TRACE("cut at step " + std::to_string(at));
      Fresh(c.before);
      Cutter cutter{at};
      JournalOptions cut;
      cut.home = home;
      cut.fault = cutter.Hook();
      EXPECT_THROW(
          {
            Run(c.ops, cut);
            journal_->Commit();
          },
          Cut);
      journal_.reset();
      EXPECT_FALSE(platform::PathExists(JournalFolder()));
      const JournalReport report = platform::UndoLeftoverIn(home);
      EXPECT_TRUE(report.failed.empty());
      EXPECT_EQ(report.folder, folder_);
      // Cut once the commit record was written, the step stands.
      if (report.state == State::kCleared)
        EXPECT_EQ(Snapshot(folder_), After(c.before, c.ops));
      else
        EXPECT_EQ(Snapshot(folder_), c.before);
      EXPECT_FALSE(platform::PathExists(home));
    }
  }
}

// The folder a journal kept apart protects is one other accounts may
// change: swapped for a link to another place before the next run, it is
// refused there, nothing is undone through the link, and the journal goes.
TEST_F(JournalTest, AJournalKeptApartRefusesItsFolderSwappedForALink) {
  const Case& c = kCases[3];  // mixed: replaced, added, removed, a folder made
  Fresh(c.before);
  tests::TempFolder homes("journal-home");
  const std::string home = homes / "DATA-JOURNAL";
  JournalOptions options;
  options.home = home;
  Run(c.ops, options);
  journal_.reset();  // the run is cut short
  const Tree cut = Snapshot(folder_);
  tests::TempFolder elsewhere("journal-elsewhere");
  const fs::path moved = Native(folder_ + "-moved");
  fs::rename(Native(folder_), moved);
  std::error_code error;
  fs::create_directory_symlink(elsewhere.path(), Native(folder_), error);
  if (error) {
    fs::rename(moved, Native(folder_));
    GTEST_SKIP() << "no symbolic links here: " << error.message();
  }
  fs::copy(moved, elsewhere.path(), fs::copy_options::recursive);
  const JournalReport report = platform::UndoLeftoverIn(home);
  EXPECT_EQ(report.folder, folder_);
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_NE(report.refused[0].find("nothing of it undone"), std::string::npos) << report.refused[0];
  EXPECT_TRUE(report.put_back.empty());
  EXPECT_TRUE(report.removed.empty());
  EXPECT_EQ(Snapshot(elsewhere.path().u8string()), cut);
  EXPECT_EQ(Snapshot(moved.u8string()), cut);
  EXPECT_FALSE(platform::PathExists(home));
  fs::remove(Native(folder_));
  fs::rename(moved, Native(folder_));
}
