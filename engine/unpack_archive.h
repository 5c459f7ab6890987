#pragma once
// One extraction batch: every selected entry of an archive written below a
// base folder, reported as it goes. Problems with the archive or an entry
// are reported, not thrown; the batch goes on with the next entry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct UnpackOptions {
  std::string archive;        // UTF-8 paths
  std::string base_folder;    // must exist; never created
  bool dir_names = true;      // keep stored folder names, else all in base
  bool overwrite = true;      // replace existing files, else skip them
  std::string password;       // bytes as stored
  int password_requests = 0;  // how often the reporter may be asked for another
  bool verbose = false;
  bool trace = false;
  std::vector<std::string> names;  // entries to extract; empty = all
  // Threads that decode entries beside the calling thread, which then only
  // prepares entries, reports and puts files in place. 0 or 1: the calling
  // thread does it all, as it always does for an archive of one file, with
  // trace messages, and when existing files are kept.
  int decode_threads = 2;
};

class UnpackReporter {
 public:
  virtual ~UnpackReporter() = default;
  virtual void Total(uint64_t bytes) = 0;
  virtual void Progress(uint64_t bytes) = 0;
  // error 0 is informational; entry is null when no entry is concerned.
  virtual void Message(int error, const std::string& text, const std::string* entry) = 0;
  virtual void Skipped(int reason, const std::string& entry) = 0;
  // Another password to try for entry, or nothing.
  virtual std::optional<std::string> AskPassword(const std::string& entry) = 0;
  // Asked between blocks of data; true stops the batch there.
  virtual bool Cancelled() = 0;
};

struct UnpackResult {
  int64_t written = 0;  // entries written, folder entries included
  bool cancelled = false;
};

// Each file is written beside its target and renamed over it only once it
// is complete and its CRC-32 matches, so a failed or cancelled entry leaves
// an existing file as it was. Every call of the reporter is made on the
// calling thread, in the archive's order, whichever thread decodes: an
// entry's progress, then its messages, then the next entry's; files are
// put in place in that order too.
UnpackResult UnpackArchive(const UnpackOptions& options, UnpackReporter& reporter);

}  // namespace engine
