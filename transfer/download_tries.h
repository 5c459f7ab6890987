#pragma once
// When a broken download is tried again, how long it waits first, and when
// it may ask for the missing bytes only. Decisions on answer heads and a
// clock that is handed in, so every rule runs without a network or a real
// wait.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/http/http_message.h"

namespace transfer {

// Tries of one archive in all, the first included.
constexpr int kDownloadTries = 5;
// A server that asks for a longer pause than this is not waited for.
constexpr int kLongestRetryAfterSeconds = 30;

// The wait before try `next` (2 to kDownloadTries): 1, 2, 4 and 8 seconds.
int ScheduledWaitMs(int next);

// Answers that say the server is busy or gave up waiting, which a later
// try may find gone: 408, 429, 500, 502, 503 and 504.
bool IsRetriedStatus(int code);

// What an answer's "Retry-After" asks of the next try: delay seconds, or an
// HTTP date taken against the answer's own "Date" (against nowSeconds when
// it has none), so a server clock that is off does not matter.
struct RetryAfter {
  enum Kind { kAbsent, kWait, kTooLong };
  Kind kind = kAbsent;
  int waitMs = 0;  // kWait: 0 to kLongestRetryAfterSeconds * 1000
};
RetryAfter ReadRetryAfter(const platform::HeaderList& headers, int64_t nowSeconds);

// What the bytes of a 200 answer on disk can be continued from: the whole
// length, and the validator a later request sends as "If-Range" (a strong
// "ETag", else "Last-Modified"). Nothing for a body without a plain
// "Content-Length" or without either validator.
struct ResumeBasis {
  int64_t length = 0;
  std::string validator;
};
std::optional<ResumeBasis> ResumeBasisOf(const platform::HeaderList& headers);

// "bytes=N-": everything from byte N on.
std::string RangeFrom(int64_t from);

// A 206 answer carries exactly the rest of the same file: its
// "Content-Range" is "bytes N-(L-1)/L" and its "Content-Length" L - N.
bool IsTheRest(const platform::HeaderList& headers, int64_t from, int64_t length);

// The one redirect a download follows: the server moved to https. For an
// answer of 301, 302, 307 or 308 to the plain http address `url` whose
// "Location" is https on the same host name (letters of any case) with the
// same path (any port), that https address; nothing for every other answer.
std::optional<std::string> MoveToHttps(const std::string& url, int code,
                                       const platform::HeaderList& headers);

// Time as the waits between tries see it; tests hand in their own.
struct WaitClock {
  std::function<int64_t()> now;  // milliseconds, never going back
  std::function<void(int ms)> sleep;

  static WaitClock Steady();
};

// Waits `ms` in slices of at most kWaitSliceMs, running `pass` after each
// so a window keeps answering. Returns false, cutting the wait short, once
// `abandoned` says the user has given up (it is asked before every slice
// and at the end).
bool WaitBetweenTries(int ms, const WaitClock& clock, const std::function<void()>& pass,
                      const std::function<bool()>& abandoned);

}  // namespace transfer
