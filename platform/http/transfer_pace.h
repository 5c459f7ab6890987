#pragma once
// Keeps a transfer moving: a server that sends fewer than kMinimumPaceBytes
// within any window of the given length is treated as gone, so a trickle of
// bytes cannot hold the wizard for ever the way it would hold an idle limit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace platform {

constexpr size_t kMinimumPaceBytes = 1024;

class TransferPace {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, never going back

  static int64_t SteadyMilliseconds();

  // The window starts now.
  TransferPace(int windowMs, Clock clock = SteadyMilliseconds);

  // How long the next wait for bytes may last, in milliseconds; 0 once the
  // window has passed without enough bytes. The connection is then still
  // looked at once without waiting: the bytes may have come while the reader
  // was busy, and only a look that finds none means the server fell behind.
  int WaitLimit() const;

  // Bytes that just arrived.
  void Arrived(size_t bytes);

 private:
  int windowMs_;
  Clock clock_;
  int64_t start_;
  // The latest arrivals, just enough of them to hold kMinimumPaceBytes.
  std::deque<std::pair<int64_t, size_t>> recent_;
  size_t recentBytes_ = 0;
};

// The clock of a transfer's pace, stopped while the window passes its
// messages: a pass may hold a question or a move of the window for minutes,
// and that time is the user's, not the server's.
class PaceClock {
 public:
  explicit PaceClock(TransferPace::Clock clock = TransferPace::SteadyMilliseconds);

  int64_t Now() const;

  // Runs `pass` with the clock stopped.
  void Pass(const std::function<void()>& pass);

 private:
  TransferPace::Clock clock_;
  int64_t stopped_ = 0;  // milliseconds spent in passes
};

}  // namespace platform
