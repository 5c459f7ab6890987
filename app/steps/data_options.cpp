#include "app/steps/data_options.h"

#include "app/record/install_record.h"
#include "app/run/run_options.h"
#include "app/run/setup_log.h"
#include "app/steps/data_location.h"
#include "app/steps/leftover_journals.h"
#include "platform/base/format.h"

using platform::WithTrailingBackslash;

namespace app {

std::string StartingDataLocation(const std::string& installFolder) {
  const std::string location = RunOptions().dataFolder.value_or(installFolder);
  if (RunOptions().data != DataChoice::kExisting) return location;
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

std::optional<std::string> RecordedDataSet(const std::string& installFolder) {
  if (RunOptions().data || RunOptions().dataFolder || RunOptions().replaceData) return std::nullopt;
  const std::optional<DataChoiceRecord> choice = ReadDataChoice(installFolder);
  if (choice) {
    // What another account could have written is not followed by a run
    // with administrator's rights, as the start-of-run search does not.
    if (const std::optional<std::string> why =
            WhyRecordedDataSetIgnored(installFolder, kDataChoiceFileName, choice->dataSet)) {
      LogLine("No data options: the data choice in " + DataChoicePath(installFolder) +
              " is not followed (" + *why + "): a new data set in " + installFolder +
              " unless one is there already");
      return std::nullopt;
    }
  }
  if (choice) {
    // Used as it is, found or not: a data set that is missing now (a
    // server that is off) ends the run before anything changes, where a
    // new empty one would take its place unseen.
    LogLine("No data options: the data set this installation " +
            std::string(choice->newDataSet ? "installed" : "used") + ", " + choice->dataSet +
            ", is used as it is (" + DataChoicePath(installFolder) + ")");
    return choice->dataSet;
  }
  const std::optional<InstallRecord> record = ReadInstallRecord(installFolder);
  if (record && record->dataFolders.size() == 1 &&
      !WhyRecordedDataSetIgnored(installFolder, kRecordFileName, *record->dataFolders.begin()) &&
      HoldsDataSet(*record->dataFolders.begin())) {
    LogLine("No data options: the one data set the install record names, " +
            *record->dataFolders.begin() + ", is used as it is");
    return *record->dataFolders.begin();
  }
  LogLine("No data options, and no data set this installation chose: a new data set in " +
          installFolder + " unless one is there already");
  return std::nullopt;
}

}  // namespace app
