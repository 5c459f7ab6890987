#pragma once
// The options this run was started with, for every part of the wizard that
// acts on them, and what a silent run carries from one step to the next.
#include <optional>
#include <string>

#include "app/run/command_line.h"

namespace app {

// The options of this run; before the window is made.
void UseCommandLine(const SetupOptions& options);
const SetupOptions& RunOptions();

// The location of a data set that a silent run keeps for want of
// /REPLACEDATA: set by the data step, taken by the page walker, which goes
// on with it as an existing data set.
void KeepDataSet(const std::string& location);
std::optional<std::string> TakeKeptDataSet();

}  // namespace app
