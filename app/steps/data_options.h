#pragma once
// Where the data page starts, from the command line's data options and what
// the installation in the install folder chose before.
#include <optional>
#include <string>

namespace app {

// What the program step writes into the data location: /DATADIR, or the
// installation folder; with /DATA=EXISTING the folder there that holds the
// data set (the location itself, else its DATA\ folder), logged.
std::string StartingDataLocation(const std::string& installFolder);

// The data set that a run nobody walks goes on with, used as it is, when
// its command line names no /DATA, /DATADIR nor /REPLACEDATA and the installation in
// installFolder says which: the data page's last choice as the install
// record keeps it, else the one data set an older record names when it is
// there. Nothing without that knowledge. Logged either way.
std::optional<std::string> RecordedDataSet(const std::string& installFolder);

}  // namespace app
