#pragma once
// Archives that no tool would make, for the refusals: stored entries with
// chosen names and declared sizes, Zip64 records, single fields patched; and
// archives from the product's own writer, in memory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zipformat/byte_sink.h"
#include "zipformat/release_version.h"

namespace tests {

// Bytes written to a string.
class StringSink : public zipformat::ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Write(const void* data, size_t n) override {
    out_.append(static_cast<const char*>(data), n);
  }

 private:
  std::string& out_;
};

struct CraftedEntry {
  std::string name;
  std::string data;
  int64_t declared_size = -1;  // uncompressed size in both headers; -1: the data's
  bool zip64 = false;          // sizes and offset only in a Zip64 extra field
};

// Stored, unencrypted entries; with zip64_end the end record defers to a
// Zip64 end record and locator.
std::string CraftStored(const std::vector<CraftedEntry>& entries, bool zip64_end = false);

// An archive from ZipWriter, in memory; entries are (name, content), names
// ending in "/" are folders. With a release, the archive carries it.
std::string WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                         const std::string& password,
                         const std::optional<zipformat::ReleaseVersion>& release = std::nullopt);

// Field offsets within the records, as the format lays them out.
constexpr size_t kCentralMethod = 10, kCentralCrc = 16, kCentralUsize = 24;
constexpr size_t kLocalMethod = 8;

// Offsets of the central records, found through the end record (which must
// have no comment), and of the local header the index-th one points to.
std::vector<size_t> CentralRecords(const std::string& zip);
size_t LocalRecord(const std::string& zip, size_t index);
// Where the index-th entry's stored data begins, after its local header.
size_t DataStart(const std::string& zip, size_t index);
void Patch16(std::string& zip, size_t at, uint16_t value);
void Patch32(std::string& zip, size_t at, uint32_t value);
uint32_t Read32(const std::string& zip, size_t at);

}  // namespace tests
