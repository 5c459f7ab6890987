#pragma once
// One run of Setup at a time on the whole PC, whoever is signed in: two
// runs would write the same files, and one's journal would be the other's
// leftover. The lock is a named mutex, owned by the run's main thread from
// the start of the run to its end; a run that ends without letting go
// (killed, a power cut) leaves it abandoned, which the next run takes as
// free.
//
// A run without administrator's rights takes the name in the global
// namespace, Global\Molvenar-Setup-one-run. Any account may make or hold
// that name, so a run with administrator's rights (a deployment tool's, as
// the system account) locks in a private namespace only the administrators
// can open (its boundary is the Administrators group): no standard account
// can hold that lock. It also waits a bounded time for the global name, so
// that it does not run beside a per-user run that is going, and then goes
// on whoever holds the name, saying so in the log. Where the system has no
// private namespaces, it takes the global name as a standard run does.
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
  // The administrators' lock: false (nothing taken) where the system has no
  // private namespaces.
  bool TakePrivate(unsigned long waitMs);
  // The global name, waiting up to waitMs. A run with administrator's
  // rights that holds the administrators' lock goes on without it.
  void TakeGlobal(unsigned long waitMs, bool administrator);

  void* global_ = nullptr;
  void* private_ = nullptr;
  void* namespace_ = nullptr;
  void* boundary_ = nullptr;
  bool held_ = false;
};

}  // namespace app
