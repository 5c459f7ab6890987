#include "platform/http/transfer_pace.h"

#include <algorithm>
#include <chrono>

namespace platform {

int64_t TransferPace::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TransferPace::TransferPace(int windowMs, Clock clock)
    : windowMs_(windowMs), clock_(std::move(clock)), start_(clock_()) {}

int TransferPace::WaitLimit() const {
  // The window that must hold the next kMinimumPaceBytes begins at the
  // arrival from which the latest bytes reach that amount, or at the start
  // while they do not yet.
  const int64_t since = recentBytes_ >= kMinimumPaceBytes ? recent_.front().first : start_;
  const int64_t left = since + windowMs_ - clock_();
  return static_cast<int>(std::clamp<int64_t>(left, 0, windowMs_));
}

void TransferPace::Arrived(size_t bytes) {
  if (bytes == 0) return;
  recent_.emplace_back(clock_(), bytes);
  recentBytes_ += bytes;
  while (recentBytes_ - recent_.front().second >= kMinimumPaceBytes) {
    recentBytes_ -= recent_.front().second;
    recent_.pop_front();
  }
}

PaceClock::PaceClock(TransferPace::Clock clock) : clock_(std::move(clock)) {}

int64_t PaceClock::Now() const { return clock_() - stopped_; }

void PaceClock::Pass(const std::function<void()>& pass) {
  const int64_t before = clock_();
  pass();
  stopped_ += clock_() - before;
}

}  // namespace platform
