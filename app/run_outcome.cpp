/*
 * Settles the exit code: a cancel wins, then reaching the Einde page, then a failure over a
 * refusal.
 */
#include "app/run_outcome.h"

namespace app {

ExitCode RunOutcome::Code(bool onEindePage) const {
  if (cancelled_) return kExitCancelled;
  if (onEindePage) return kExitInstalled;
  if (failure_ != kExitInstalled) return failure_;
  if (refusal_ != kExitInstalled) return refusal_;
  return kExitCancelled;
}

RunOutcome& Outcome() {
  static RunOutcome outcome;
  return outcome;
}

}  // namespace app
