// The check of a new data location against the system's path limit. A
// location so deep that the data set's longest name does not fit below it
// would fail part-way through the unpacking, after the whole download.
#include "app/steps/data_location.h"

#include <windows.h>

#include "platform/base/files.h"
#include "platform/base/format.h"
#include "platform/base/release_contract.h"
#include "platform/base/utf.h"
#include "setup_settings.h"

using platform::Widen;
using platform::WithTrailingBackslash;

namespace app {

namespace {

// A new data set's folder below its location.
const std::string kDataSubfolder = std::string(platform::release::kDataSetFolder) + "\\";

}  // namespace

bool HoldsDataSet(const std::string& folder) {
  return platform::IsFile(folder + platform::release::kDataSetMarkFolder + "\\" +
                          platform::release::kDataSetMarkFile);
}

std::optional<std::string> FindExistingDataSet(const std::string& location) {
  const std::string folder = WithTrailingBackslash(location);
  for (const std::string& candidate : {folder, folder + kDataSubfolder})
    if (HoldsDataSet(candidate)) return candidate;
  return std::nullopt;
}

size_t DataLocationRoom() {
  // MAX_PATH counts the closing NUL.
  return MAX_PATH - 1 - kDataSubfolder.size() - settings::kDataLongestName;
}

bool DataLocationFits(const std::string& dataFolder, platform::UniversalNameLookup lookup) {
  return platform::ExtractionFolder(Widen(dataFolder), lookup).size() <= DataLocationRoom();
}

size_t DataLocationRoomAsTyped(const std::string& dataFolder,
                               platform::UniversalNameLookup lookup) {
  const std::wstring typed = Widen(dataFolder);
  const size_t universal = platform::ExtractionFolder(typed, lookup).size();
  const size_t local = platform::ExtractionFolder(typed, nullptr).size();
  const size_t extra = universal > local ? universal - local : 0;
  return extra < DataLocationRoom() ? DataLocationRoom() - extra : 0;
}

}  // namespace app
