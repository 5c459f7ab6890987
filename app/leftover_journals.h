#pragma once
// What a run cut short (killed, or the PC's power gone) in the middle of a
// step left: the step's journal in the folder it changed. Before anything
// else, every run looks for one in the install folder of every fixed
// drive and in the data set folders that folder's install record names,
// and undoes each whose run is gone, so that the till is back on the
// release it had before.
#include <string>
#include <vector>

namespace app {

struct LeftoverUndone {
  std::string folder;
  bool complete = false;  // everything undone; else the journal stays for the next run
};

// Undoes each leftover journal found, logging what was put back. Journals
// a running setup holds are left alone.
std::vector<LeftoverUndone> UndoLeftoverJournals();

}  // namespace app
