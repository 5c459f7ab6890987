#pragma once
// Where a data set lies: the file that marks one, where the command line's
// existing data set is looked for, and the check of a new data location
// against the system's path limit.
#include <optional>
#include <string>

#include "platform/zip/extraction_folder.h"

namespace app {

// Whether folder (ending with a backslash) holds a data set: the file
// GLOBAL\WINKEL.DAT below it.
bool HoldsDataSet(const std::string& folder);

// The folder that holds the data set a command line's /DATA=EXISTING means
// at location: location itself, else its DATA\ folder (where a new data
// set for location goes). Nothing when neither holds one. The result ends
// with a backslash.
std::optional<std::string> FindExistingDataSet(const std::string& location);

// Characters a data location may have, in the form the extraction writes
// below it, so that the data set's longest name fits within MAX_PATH.
size_t DataLocationRoom();

// Whether dataFolder is within DataLocationRoom(), measured as the engine
// will receive it: made full, and a mapped network drive in its
// \\server\share form, which is longer than its drive letter.
bool DataLocationFits(const std::string& dataFolder,
                      platform::UniversalNameLookup lookup = platform::SystemUniversalNameLookup());

// The room of DataLocationRoom() in the terms the user typed dataFolder in:
// on a mapped drive, less what its network form adds to the drive letter.
size_t DataLocationRoomAsTyped(
    const std::string& dataFolder,
    platform::UniversalNameLookup lookup = platform::SystemUniversalNameLookup());

}  // namespace app
