#include "platform/zip/batch_progress.h"

namespace platform {

void BatchProgress::Begin(int64_t totalSize) {
  total_ = totalSize;
  done_ = 0;
}

int32_t BatchProgress::Advance(int64_t bytes) {
  // The byte counts come from the engine; saturate rather than overflow.
  if (bytes > 0 && done_ > INT64_MAX - bytes)
    done_ = INT64_MAX;
  else
    done_ += bytes;
  if (done_ <= 0 || total_ <= 0) return 0;
  // An engine that reports more than it announced must not reach the
  // end-of-batch marker, so the percentage stops at 100.
  if (done_ >= total_) return 100;
  if (done_ <= INT64_MAX / 100) return static_cast<int32_t>(done_ * 100 / total_);
  // Only batches beyond 90 PB get here; a percentage near the exact one will do.
  return static_cast<int32_t>(done_ / (total_ / 100));
}

}  // namespace platform
