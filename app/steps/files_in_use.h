#pragma once
// Files in use below a folder that a step or the removal is about to
// replace or remove: looked for, named to the user until they are free, or
// the step's end when they stay held.
#include <functional>
#include <optional>
#include <string>

#include "app/steps/step_result.h"
#include "platform/base/files_in_use.h"

namespace app {

// Whether a step may replace or remove what lies below folder: nothing
// there (the search's files left out, and the files this run holds itself)
// is held by another program, or the user closed what held it and chose
// Retry. Nothing, when it may; else the result that ends the step before
// anything is changed: Cancel (kStay, nothing more to show), a silent run
// (its `silent` outcome, the question as its message, for the log) or the
// user gave up meanwhile (kAbort, the abort page already shown). `removing`:
// the files are to be removed, not replaced, and the question says so.
std::optional<StepResult> WhenFilesFree(const std::function<bool()>& givenUp,
                                        const std::string& folder,
                                        const platform::InUseSearch& search, StepOutcome silent,
                                        bool removing = false);

}  // namespace app
