#pragma once
// Downloads whose waits between tries pass at once on a clock of their
// own, so a test of the tries does not sleep through them; the waits asked
// for and the messages of the failed tries are kept.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/download.h"

struct TryRecord {
  std::vector<int64_t> from;          // first byte asked for, per try
  std::vector<std::string> messages;  // of each failed try that another followed
  std::vector<int> waitsMs;           // asked for between the tries
  int64_t slept = 0;                  // on the clock, in milliseconds
};

inline transfer::DownloadTries InstantTries(const std::shared_ptr<TryRecord>& record) {
  transfer::DownloadTries tries;
  tries.clock.now = [record] { return record->slept; };
  tries.clock.sleep = [record](int ms) { record->slept += ms; };
  tries.onTry = [record](int, int64_t from) { record->from.push_back(from); };
  tries.onRetry = [record](int, const std::string& message, int waitMs) {
    record->messages.push_back(message);
    record->waitsMs.push_back(waitMs);
  };
  return tries;
}
