// Decoding on threads beside the caller changes nothing the caller can
// see: each archive of the table, unpacked once on the calling thread alone
// and once with two decoding threads, gives the same tree and the same
// reports in the same order, every one of them made on the calling thread.
// Each archive is unpacked twice into the same folder, so the second time
// every entry replaces a file.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/unpack_archive.h"
#include "tests/native/engine/test_support.h"
#include "tests/support/zip_craft.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kPassword = "Test pw ";

// Every report as a line, in order; and whether each came on the thread
// that called.
class Recorder : public engine::UnpackReporter {
 public:
  // Texts name files below base, which each road has its own of: written
  // "{base}".
  Recorder(std::string base, int cancel_after_blocks)
      : base_(std::move(base)), cancel_after_(cancel_after_blocks) {}

  void Total(uint64_t bytes) override { Add("total " + std::to_string(bytes)); }
  void Progress(uint64_t bytes) override {
    Add("progress " + std::to_string(bytes));
    if (bytes > 0) ++blocks_;
  }
  void Message(int error, const std::string& text, const std::string* entry) override {
    Add("message " + std::to_string(error) + " " + text + " [" + (entry ? *entry : "-") + "]");
  }
  void Skipped(int reason, const std::string& entry) override {
    Add("skipped " + std::to_string(reason) + " " + entry);
  }
  std::optional<std::string> AskPassword(const std::string& entry) override {
    Add("password? " + entry);
    return std::nullopt;
  }
  bool Cancelled() override {
    CheckThread();
    return cancel_after_ > 0 && blocks_ >= cancel_after_;
  }

  std::vector<std::string> lines;
  int foreign_calls = 0;

 private:
  void Add(std::string line) {
    CheckThread();
    for (size_t at; (at = line.find(base_)) != std::string::npos;) line.replace(at, base_.size(), "{base}");
    lines.push_back(std::move(line));
  }
  void CheckThread() {
    if (std::this_thread::get_id() != caller_) ++foreign_calls;
  }

  const std::string base_;
  const std::thread::id caller_ = std::this_thread::get_id();
  const int cancel_after_;
  int blocks_ = 0;
};

struct Outcome {
  std::vector<Tree> trees;  // the base folder after each pass
  std::vector<std::vector<std::string>> reports;
  std::vector<int64_t> written;
  std::vector<bool> cancelled;
};

struct ThreadsCase {
  const char* label;
  std::function<std::string()> archive;  // the archive's bytes
  const char* shows;                     // a report line of each pass starts with it
  int cancel_after_blocks = 0;           // 0: never cancelled
  rlim_t file_size_limit = 0;            // 0: none; else a write past it fails
  const char* fault = nullptr;           // the test build's fault point, E2E_ENGINE_FAULT
};

Outcome UnpackTwice(const ThreadsCase& c, int decode_threads) {
  TempFolder dir;
  const std::string zip = dir / "archive.zip";
  WriteBytes(zip, c.archive());
  fs::create_directories(dir.path() / "base");
  engine::UnpackOptions options;
  options.archive = zip;
  options.base_folder = dir / "base";
  options.password = kPassword;
  options.verbose = true;
  options.decode_threads = decode_threads;
  Outcome out;
  for (int pass = 0; pass < 2; ++pass) {
    Recorder recorder(options.base_folder, c.cancel_after_blocks);
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    if (c.file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limited{c.file_size_limit, before.rlim_max};
      setrlimit(RLIMIT_FSIZE, &limited);
    }
    if (c.fault) setenv("E2E_ENGINE_FAULT", c.fault, 1);
    const engine::UnpackResult result = engine::UnpackArchive(options, recorder);
    unsetenv("E2E_ENGINE_FAULT");
    if (c.file_size_limit) {
      setrlimit(RLIMIT_FSIZE, &before);
      signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(recorder.foreign_calls, 0) << "reports made on another thread";
    out.trees.push_back(TreeOf(dir.path() / "base"));
    out.reports.push_back(recorder.lines);
    out.written.push_back(result.written);
    out.cancelled.push_back(result.cancelled);
  }
  // Nothing beside the archive and the folder: no copy left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  return out;
}

std::string Text(size_t lines, unsigned seed) {
  std::string out;
  for (size_t i = 0; i < lines; ++i)
    out += "regel " + std::to_string(i * seed) + " van bestand " + std::to_string(seed) + "\r\n";
  return out;
}

Entries SmallFiles(size_t count) {
  Entries entries;
  for (size_t i = 0; i < count; ++i) {
    const std::string folder = "map" + std::to_string(i % 7) + "/";
    if (i < 7) entries.push_back({folder, ""});
    entries.push_back({folder + "f" + std::to_string(i) + ".dat",
                       i % 2 ? Text(50 + i, static_cast<unsigned>(i)) : RandomBytes(3000 + i, i)});
  }
  return entries;
}

std::string Archive(const Entries& entries) { return tests::WriteArchive(entries, kPassword); }

// A byte of the middle entry's data changed: it fails its CRC or inflate
// check while the entries around it unpack.
std::string WithDamagedMiddle() {
  std::string zip = Archive(SmallFiles(40));
  zip[tests::DataStart(zip, 25) + 40] ^= 0x55;
  return zip;
}

Entries HugeAmongSmall() {
  Entries entries = SmallFiles(30);
  std::string huge;
  for (unsigned i = 0; huge.size() < (6u << 20); ++i)
    huge += i % 3 ? Text(20000, i) : RandomBytes(1 << 20, i);
  entries.insert(entries.begin() + 12, {"groot/huge.bin", huge});
  return entries;
}

const ThreadsCase kCases[] = {
    {"one entry", [] { return Archive({{"alleen.txt", Text(40000, 3)}}); },
     "message 0 Unpacked alleen.txt"},
    {"many small entries", [] { return Archive(SmallFiles(400)); },
     "message 0 Unpacked map0/f399.dat"},
    {"one huge entry among small ones", [] { return Archive(HugeAmongSmall()); },
     "message 0 Unpacked groot/huge.bin"},
    {"a damaged entry in the middle", WithDamagedMiddle, "skipped "},
    {"a write failure in the middle",
     [] {
       Entries entries = SmallFiles(30);
       entries.insert(entries.begin() + 15, {"te groot.bin", RandomBytes(400000, 77)});
       return Archive(entries);
     },
     "message 12 Cannot write", 0, 200000},
    {"the test build's write failure of the 11th file", [] { return Archive(SmallFiles(30)); },
     "message 12 Cannot write {base}/map3/f10.dat", 0, 0, "fail-after=10"},
    {"cancelled in the middle of a huge entry", [] { return Archive(HugeAmongSmall()); },
     "progress", 20},
    {"cancelled between small entries", [] { return Archive(SmallFiles(200)); }, "progress", 60},
};

bool Shows(const std::vector<std::string>& reports, const std::string& start) {
  for (const std::string& line : reports)
    if (line.compare(0, start.size(), start) == 0) return true;
  return false;
}

TEST(DecodeThreads, ChangeNoFileNoReportAndNoOrder) {
  for (const ThreadsCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const Outcome one = UnpackTwice(c, 1);
    const Outcome two = UnpackTwice(c, 2);
    for (size_t pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "into an empty folder" : "over the same files");
      EXPECT_EQ(TreeDiff(two.trees[pass], one.trees[pass]), "");
      EXPECT_EQ(two.reports[pass], one.reports[pass]);
      EXPECT_EQ(two.written[pass], one.written[pass]);
      EXPECT_EQ(two.cancelled[pass], one.cancelled[pass]);
      EXPECT_EQ(one.cancelled[pass], c.cancel_after_blocks > 0);
      EXPECT_TRUE(Shows(one.reports[pass], c.shows)) << c.shows;
    }
  }
}

}  // namespace
