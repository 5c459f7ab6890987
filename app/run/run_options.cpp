/*
 * Holds the run's options and at most one kept data set for the steps to share.
 */
#include "app/run/run_options.h"

namespace app {

namespace {

SetupOptions g_options;
std::optional<std::string> g_keptDataSet;

}  // namespace

void UseCommandLine(const SetupOptions& options) { g_options = options; }
const SetupOptions& RunOptions() { return g_options; }

void KeepDataSet(const std::string& location) { g_keptDataSet = location; }

std::optional<std::string> TakeKeptDataSet() {
  std::optional<std::string> kept = std::move(g_keptDataSet);
  // A moved-from optional still counts as filled; without the reset a second take would return a
  // leftover string.
  g_keptDataSet.reset();
  return kept;
}

}  // namespace app
