#include "app/run_options.h"

#include "app/data_location.h"
#include "app/setup_log.h"
#include "platform/base/format.h"

using platform::WithTrailingBackslash;

namespace app {

namespace {

SetupOptions g_options;
std::optional<std::string> g_keptDataSet;

}  // namespace

void UseCommandLine(const SetupOptions& options) { g_options = options; }
const SetupOptions& RunOptions() { return g_options; }

std::string StartingDataLocation(const std::string& installFolder) {
  const std::string location = g_options.dataFolder.value_or(installFolder);
  if (g_options.data != DataChoice::kExisting) return location;
  // An existing data set lies at the location, or where a new data set for
  // it goes: a script that upgraded with /DATA=EXISTING needs no /DATADIR.
  if (std::optional<std::string> found = FindExistingDataSet(location)) {
    LogLine("/DATA=EXISTING: the data set in " + *found);
    return *found;
  }
  LogLine("/DATA=EXISTING: no data set in " + WithTrailingBackslash(location) + " nor in " +
          WithTrailingBackslash(location) + "DATA\\");
  return location;
}

void KeepDataSet(const std::string& location) { g_keptDataSet = location; }

std::optional<std::string> TakeKeptDataSet() {
  std::optional<std::string> kept = std::move(g_keptDataSet);
  g_keptDataSet.reset();
  return kept;
}

}  // namespace app
