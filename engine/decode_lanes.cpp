/*
 * Runs work on background threads that share one queue, one lock and two condition variables: one
 * signals new work or a stop, the other a written block or an ended job. Add queues a job, a lane
 * takes the oldest one and records block sizes in it, and Follow drains these on the caller's
 * thread. A job's fields, apart from its work, change only under the lock.
 */
#include "engine/decode_lanes.h"

#include <utility>

#ifndef _WIN32
#include <system_error>
#endif

namespace engine {

namespace {

// Thrown inside a lane's work when the lanes stop; never leaves the lane.
struct LaneStopped {};

#ifdef _WIN32
void Wake(CONDITION_VARIABLE& c) { WakeConditionVariable(&c); }
void WakeAll(CONDITION_VARIABLE& c) { WakeAllConditionVariable(&c); }
#else
void Wake(std::condition_variable& c) { c.notify_one(); }
void WakeAll(std::condition_variable& c) { c.notify_all(); }
#endif

}  // namespace

// The lanes' lock, held for a scope; Wait lets go of it while it waits.
class DecodeLanes::Held {
 public:
#ifdef _WIN32
  explicit Held(DecodeLanes& lanes) : lock_(lanes.mutex_) { AcquireSRWLockExclusive(&lock_); }
  ~Held() { ReleaseSRWLockExclusive(&lock_); }
  // A wake-up proves nothing by itself: it may be spurious or meant for another job, so ready is
  // tested again under the lock.
  template <class Ready>
  void Wait(Condition& c, Ready ready) {
    while (!ready()) SleepConditionVariableSRW(&c, &lock_, INFINITE, 0);
  }
#else
  explicit Held(DecodeLanes& lanes) : lock_(lanes.mutex_) {}
  template <class Ready>
  void Wait(Condition& c, Ready ready) {
    c.wait(lock_, ready);
  }
#endif
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
#ifdef _WIN32
  SRWLOCK& lock_;
#else
  std::unique_lock<std::mutex> lock_;
#endif
};

struct DecodeLanes::Job {
  explicit Job(LaneWork& w) : work(w) {}
  LaneWork& work;
  std::deque<size_t> blocks;  // written, not yet followed
  bool ended = false;
  bool withdrawn = false;
  std::exception_ptr failure;
};

#ifdef _WIN32
DWORD WINAPI DecodeLanes::LaneMain(void* lanes) {
  static_cast<DecodeLanes*>(lanes)->Lane();
  return 0;
}
#endif

DecodeLanes::DecodeLanes(int lanes) {
  threads_.reserve(static_cast<size_t>(lanes));
  for (int i = 0; i < lanes; ++i) {
#ifdef _WIN32
    const HANDLE thread = CreateThread(nullptr, 0, &LaneMain, this, 0, nullptr);
    if (!thread) break;  // the lanes there are do the work
    threads_.push_back(thread);
#else
    try {
      threads_.emplace_back([this] { Lane(); });
    } catch (const std::system_error&) {
      break;  // the lanes there are do the work
    }
#endif
  }
}

DecodeLanes::~DecodeLanes() { Stop(); }

std::shared_ptr<DecodeLanes::Job> DecodeLanes::Add(LaneWork& work) {
  auto job = std::make_shared<Job>(work);
  {
    Held held(*this);
    waiting_.push_back(job);
  }
  Wake(work_added_);
  return job;
}

void DecodeLanes::Follow(Job& job, const BlockDone& done) {
  for (;;) {
    std::deque<size_t> blocks;
    bool ended;
    {
      Held held(*this);
      held.Wait(block_written_, [&job] { return job.ended || !job.blocks.empty(); });
      blocks.swap(job.blocks);
      ended = job.ended;  // every block comes before the end
    }
    // The lock is free here, so a slow done does not hold up the lanes. If done throws, the job
    // may still be running, and its work must stay valid until Withdraw or Stop returns.
    for (const size_t n : blocks) done(n);
    if (ended) {
      // Read without the lock: the lane has set failure by the time ended is seen and changes
      // neither afterwards.
      if (job.failure) std::rethrow_exception(job.failure);
      return;
    }
  }
}

void DecodeLanes::Withdraw(Job& job) {
  Held held(*this);
  job.withdrawn = true;
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
    if (it->get() == &job) {
      waiting_.erase(it);
      // No lane will see this job now, so ended is set here; otherwise the wait below would not
      // finish.
      job.ended = true;
      break;
    }
  held.Wait(block_written_, [&job] { return job.ended; });
}

void DecodeLanes::Stop() {
  {
    Held held(*this);
    stopping_ = true;
    waiting_.clear();
  }
  // The lock is released first, because each lane needs it to see the flag and leave.
  WakeAll(work_added_);
#ifdef _WIN32
  for (const HANDLE thread : threads_) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  threads_.clear();
#else
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
#endif
}

void DecodeLanes::Lane() {
  std::unique_ptr<EntryDecoder> decoder;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      Held held(*this);
      held.Wait(work_added_, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    std::exception_ptr failure;
    try {
      // Built on the lane's first job and then reused; inside the try, so a failed construction
      // becomes that job's failure.
      if (!decoder) decoder = std::make_unique<EntryDecoder>();
      job->work.Run(*decoder, [this, &job](size_t n) {
        {
          Held held(*this);
          // Throwing from the callback unwinds Run, which is how a stop or a withdrawal ends the
          // work.
          if (stopping_ || job->withdrawn) throw LaneStopped{};
          job->blocks.push_back(n);
        }
        // Callers waiting for different jobs share this condition, so waking just one could pick
        // the wrong thread.
        WakeAll(block_written_);
      });
    } catch (...) {
      failure = std::current_exception();
    }
    {
      Held held(*this);
      job->failure = failure;
      job->ended = true;
    }
    WakeAll(block_written_);
  }
}

}  // namespace engine
