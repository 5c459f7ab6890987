#pragma once
// How a step ended: where the wizard goes next and the message it shows.
// The installation steps return it, and so does the question about files
// in use that the steps and the removal ask before they change anything.
#include <string>

namespace app {

enum class StepOutcome {
  kMoveOn,  // on to the next page
  kStay,    // back to the page the step started from, its message shown first
  kAbort,   // the abort page, its message shown there
};

struct StepResult {
  StepOutcome outcome = StepOutcome::kMoveOn;
  std::string message;  // shown as an error; none when empty
};

}  // namespace app
