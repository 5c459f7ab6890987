// The check of a new data location against the system's path limit. A
// location so deep that the data set's longest name does not fit below it
// would fail part-way through the unpacking, after the whole download.
#include "app/data_location.h"

#include <windows.h>

#include "platform/base/utf.h"
#include "setup_settings.h"

using platform::Widen;

namespace app {

namespace {

constexpr char kDataSubfolder[] = "DATA\\";

}  // namespace

size_t DataLocationRoom() {
  // MAX_PATH counts the closing NUL.
  return MAX_PATH - 1 - (sizeof kDataSubfolder - 1) - settings::kDataLongestName;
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
