#pragma once
// One run of Setup at a time on the whole PC, whoever is signed in: two
// runs would write the same files, and one's journal would be the other's
// leftover. The lock is a named mutex in the global namespace, owned by the
// run's main thread from the start of the run to its end; a run that ends
// without letting go (killed, a power cut) leaves it abandoned, which the
// next run takes as free.
namespace app {

class OneRunLock {
 public:
  // Takes the lock, waiting up to waitMs for a run that is just ending.
  explicit OneRunLock(unsigned long waitMs);
  ~OneRunLock();
  OneRunLock(const OneRunLock&) = delete;
  OneRunLock& operator=(const OneRunLock&) = delete;

  // False when another run of Setup holds it (or, under another account,
  // keeps it from being opened); such a run changes nothing.
  bool Held() const { return held_; }

 private:
  void* handle_ = nullptr;
  bool held_ = false;
};

}  // namespace app
