#include "engine/decode_lanes.h"

#include <system_error>
#include <utility>

namespace engine {

namespace {

// Thrown inside a lane's work when the lanes stop; never leaves the lane.
struct LaneStopped {};

}  // namespace

struct DecodeLanes::Job {
  explicit Job(LaneWork& w) : work(w) {}
  LaneWork& work;
  std::deque<size_t> blocks;  // written, not yet followed
  bool ended = false;
  std::exception_ptr failure;
};

DecodeLanes::DecodeLanes(int lanes) {
  threads_.reserve(static_cast<size_t>(lanes));
  for (int i = 0; i < lanes; ++i) {
    try {
      threads_.emplace_back([this] { Lane(); });
    } catch (const std::system_error&) {
      break;  // the lanes there are do the work
    }
  }
}

DecodeLanes::~DecodeLanes() { Stop(); }

std::shared_ptr<DecodeLanes::Job> DecodeLanes::Add(LaneWork& work) {
  auto job = std::make_shared<Job>(work);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(job);
  }
  work_added_.notify_one();
  return job;
}

void DecodeLanes::Follow(Job& job, const BlockDone& done) {
  for (;;) {
    std::deque<size_t> blocks;
    bool ended;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      block_written_.wait(lock, [&job] { return job.ended || !job.blocks.empty(); });
      blocks.swap(job.blocks);
      ended = job.ended;  // every block comes before the end
    }
    for (const size_t n : blocks) done(n);
    if (ended) {
      if (job.failure) std::rethrow_exception(job.failure);
      return;
    }
  }
}

void DecodeLanes::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  work_added_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void DecodeLanes::Lane() {
  std::unique_ptr<EntryDecoder> decoder;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_added_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    std::exception_ptr failure;
    try {
      if (!decoder) decoder = std::make_unique<EntryDecoder>();
      job->work.Run(*decoder, [this, &job](size_t n) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (stopping_) throw LaneStopped{};
          job->blocks.push_back(n);
        }
        block_written_.notify_all();
      });
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->failure = failure;
      job->ended = true;
    }
    block_written_.notify_all();
  }
}

}  // namespace engine
