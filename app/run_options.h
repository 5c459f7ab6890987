#pragma once
// The options this run was started with, for every part of the wizard that
// acts on them, and what a silent run carries from one step to the next.
#include <optional>
#include <string>

#include "app/command_line.h"

namespace app {

// The options of this run; before the window is made.
void UseCommandLine(const SetupOptions& options);
const SetupOptions& RunOptions();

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

// The location of a data set that a silent run keeps for want of
// /REPLACEDATA: set by the data step, taken by the page walker, which goes
// on with it as an existing data set.
void KeepDataSet(const std::string& location);
std::optional<std::string> TakeKeptDataSet();

}  // namespace app
