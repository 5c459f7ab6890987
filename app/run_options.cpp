#include "app/run_options.h"

namespace app {

namespace {

SetupOptions g_options;
std::optional<std::string> g_keptDataSet;

}  // namespace

void UseCommandLine(const SetupOptions& options) { g_options = options; }
const SetupOptions& RunOptions() { return g_options; }
RunMode CurrentRunMode() { return g_options.mode; }
bool StepsAskNothing() { return g_options.mode != RunMode::kInteractive; }

std::string StartingDataLocation(const std::string& installFolder) {
  return g_options.dataFolder.value_or(installFolder);
}

void KeepDataSet(const std::string& location) { g_keptDataSet = location; }

std::optional<std::string> TakeKeptDataSet() {
  std::optional<std::string> kept = std::move(g_keptDataSet);
  g_keptDataSet.reset();
  return kept;
}

}  // namespace app
