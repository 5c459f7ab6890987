/*
 * Turns the recorded cancel, failure, refusal and left-out part into one exit code, by a fixed
 * precedence.
 */
#include "app/run/run_outcome.h"

namespace app {

ExitCode RunOutcome::Code(bool onEindePage) const {
  if (cancelled_) return kExitCancelled;
  // leftOut_ is kExitInstalled unless something was left out, so a complete run returns 0 here.
  if (onEindePage) return leftOut_;
  if (failure_ != kExitInstalled) return failure_;
  if (refusal_ != kExitInstalled) return refusal_;
  if (leftOut_ != kExitInstalled) return leftOut_;
  return kExitCancelled;
}

RunOutcome& Outcome() {
  static RunOutcome outcome;
  return outcome;
}

}  // namespace app
