#pragma once
// Turns the engine's progress reports into the percentages that
// OnTotalProgress carries, one batch at a time.
#include <cstdint>

namespace platform {

// The percentage that marks the end of a batch (directory read or unpack).
constexpr int32_t kBatchEndPerCent = 101;

class BatchProgress {
 public:
  // A new batch: the engine announced its total size; the sum starts over.
  void Begin(int64_t totalSize);
  // Adds one report's byte count and gives the batch's percentage so far.
  int32_t Advance(int64_t bytes);
  int64_t TotalSize() const { return total_; }

 private:
  int64_t total_ = 0;
  int64_t done_ = 0;
};

}  // namespace platform
