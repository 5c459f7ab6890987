// What handing a step's files to the disk before its commit costs: one
// step as the wizard makes it (the records of an archive written together,
// each file written beside its target and renamed over it, the commit),
// timed with the flush and without it, alternating, into a new folder and
// over a release that holds every file already (each kept aside first).
// Prints the median of each and the ratio with/without.
//
// usage: journal_bench WORKDIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/change_journal.h"
#include "platform/base/error.h"
#include "platform/base/files.h"

namespace {

namespace fs = std::filesystem;

struct File {
  std::string relative;  // '/' between its parts
  std::string bytes;
};

// Many small files in a few folders and some large ones, as an archive of
// the program holds them; the same every run.
std::vector<File> Release() {
  std::vector<File> files;
  uint32_t seed = 1;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const auto bytes = [&next](size_t n) {
    std::string b(n, '\0');
    for (char& c : b) c = static_cast<char>(next() >> 24);
    return b;
  };
  for (int i = 0; i < 2000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "klein/map%02d/f%04d.dat", i % 20, i);
    files.push_back({name, bytes(4096 + next() % 12288)});
  }
  for (int i = 0; i < 8; ++i)
    files.push_back({"groot/deel" + std::to_string(i) + ".bin", bytes(4 << 20)});
  return files;
}

std::string Native(const std::string& folder, const std::string& relative) {
  return (fs::u8path(folder) / fs::u8path(relative)).u8string();
}

void Place(const std::string& folder, const std::vector<File>& files) {
  for (const File& f : files) {
    const std::string path = Native(folder, f.relative);
    fs::create_directories(fs::u8path(path).parent_path());
    platform::ReplaceWithNewCopy(path, path + ".new", [&f](platform::NewFile& file) {
      if (!file.Write(f.bytes.data(), f.bytes.size())) throw platform::SetupError("write");
    });
  }
}

// One step over folder, timed from its journal's beginning to its commit.
double Step(const std::string& folder, const std::vector<File>& files, bool flush) {
  platform::JournalOptions options;
  options.flush_placed = flush;
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<platform::ChangeJournal> journal = platform::ChangeJournal::Begin(folder, options);
  journal->Together([&] {
    for (const File& f : files) {
      const fs::path path = fs::u8path(Native(folder, f.relative));
      for (fs::path up = path.parent_path(); up != fs::u8path(folder); up = up.parent_path())
        if (!fs::exists(up)) journal->WillCreateFolder(up.u8string());
      const std::string target = path.u8string();
      if (platform::IsFile(target))
        journal->WillReplace(target);
      else
        journal->WillAdd(target);
      journal->WillAdd(target + ".new");
    }
  });
  Place(folder, files);
  const platform::JournalReport report = journal->Commit();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (report.state != platform::JournalReport::State::kCleared)
    throw platform::SetupError("the commit did not clear the journal");
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: journal_bench WORKDIR [RUNS]\n");
    return 2;
  }
  const std::string work = fs::absolute(argv[1]).u8string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::vector<File> files = Release();
  uint64_t total = 0;
  for (const File& f : files) total += f.bytes.size();
  const std::string release = Native(work, "release");
  const std::string out = Native(work, "out");
  fs::remove_all(fs::u8path(release));
  fs::create_directories(fs::u8path(release));
  Place(release, files);
  std::printf("%zu files, %.1f MiB; median of %d runs each\n", files.size(),
              static_cast<double>(total) / (1 << 20), runs);
  for (const bool over : {false, true}) {
    std::vector<double> with, without;
    for (int i = 0; i < runs; ++i) {
      for (const bool flush : {true, false}) {  // alternate: both see the same conditions
        fs::remove_all(fs::u8path(out));
        if (over)
          fs::copy(fs::u8path(release), fs::u8path(out), fs::copy_options::recursive);
        else
          fs::create_directories(fs::u8path(out));
        (flush ? with : without).push_back(Step(out, files, flush));
      }
    }
    const double a = Median(without), b = Median(with);
    std::printf("%-14s without flush %6.2f s  with %6.2f s  ratio with/without %.2f\n",
                over ? "over a release" : "new folder", a, b, b / a);
    std::fflush(stdout);
  }
  fs::remove_all(fs::u8path(out));
  fs::remove_all(fs::u8path(release));
  return 0;
}
