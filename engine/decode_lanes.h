#pragma once
// Decoding beside the calling thread. Each lane is a thread with its own
// decoder; lanes take the work handed to them in the order it was handed
// over. What a piece of work does reaches its caller only through Follow,
// on the caller's thread and in the order it happened there, so every
// report of the engine is still made on the thread that called it.
//
// On Windows the lanes are the system's own threads, locks and condition
// variables: the library carries no thread layer of the runtime's.
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "engine/entry_decoder.h"

namespace engine {

// Called after each block a piece of work has written, with its size.
using BlockDone = std::function<void(size_t)>;

// One piece of work for a lane: it decodes with the lane's decoder and
// calls done after each block. It stays where it is until it has ended.
class LaneWork {
 public:
  virtual ~LaneWork() = default;
  virtual void Run(EntryDecoder& decoder, const BlockDone& done) = 0;
};

class DecodeLanes {
 public:
  struct Job;

  // Starts up to `lanes` threads; Count() says how many the system gave.
  explicit DecodeLanes(int lanes);
  // Stop().
  ~DecodeLanes();
  DecodeLanes(const DecodeLanes&) = delete;
  DecodeLanes& operator=(const DecodeLanes&) = delete;

  int Count() const { return static_cast<int>(threads_.size()); }

  // Hands work to the first lane that is free; work must stay valid until
  // Follow has returned for it, or until Stop.
  std::shared_ptr<Job> Add(LaneWork& work);

  // On the calling thread: calls done for each block of the job as the
  // lane writes it, and returns when the work has ended; throws what it
  // threw, and whatever done throws.
  void Follow(Job& job, const BlockDone& done);

  // On the calling thread, for a job it will not follow to its end: the
  // work ends at its next block, or never starts; returns when no lane
  // runs it any more. Nothing of the job is reported.
  void Withdraw(Job& job);

  // Work in progress ends at its next block, work not started never
  // starts; returns when every lane has ended.
  void Stop();

 private:
  class Held;
  void Lane();

#ifdef _WIN32
  using Condition = CONDITION_VARIABLE;
  static DWORD WINAPI LaneMain(void* lanes);
  SRWLOCK mutex_ = SRWLOCK_INIT;
  Condition work_added_ = CONDITION_VARIABLE_INIT;
  Condition block_written_ = CONDITION_VARIABLE_INIT;
  std::vector<HANDLE> threads_;
#else
  using Condition = std::condition_variable;
  std::mutex mutex_;
  Condition work_added_;
  Condition block_written_;
  std::vector<std::thread> threads_;
#endif
  std::deque<std::shared_ptr<Job>> waiting_;
  bool stopping_ = false;
};

}  // namespace engine
