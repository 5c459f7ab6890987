#pragma once
// What a run cut short (killed, or the PC's power gone) in the middle of a
// step left: the step's journal in the folder it changed. Before anything
// else, every run looks for one in the install folder of every fixed
// drive, in that folder's SETUP-RECORD\DATA-JOURNAL (the data set's
// journal of an install for all users) and in the data set folders that
// folder's install record names, and undoes each whose run is gone, so
// that the till is back on the release it had before.
//
// A run with administrator's rights (the system account included) acts
// only on what no standard account could have written: a journal or a
// record is trusted only when it and the folders above it, up to the
// install folder or the folder it protects, are owned by the
// administrators, the system account or TrustedInstaller and no other
// account may write, delete or change them (platform/base/sddl_trust.h);
// a junction or link on the way is never trusted. What is not trusted is
// logged and never undone, never taken for a live run's journal: a
// SETUP-JOURNAL folder is renamed aside (SETUP-JOURNAL.untrusted-<n>) so
// that the run's own journal can be made, and a record's data lines are
// not followed. In every run, a data line that names no folder below a
// drive's root is skipped; in a run with administrator's rights, so is one
// on a network path or on a drive that is not a fixed local one (a data set
// on a mapped drive stays the business of the account that maps it).
#include <optional>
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

// Why this run may not go by a data set that a file of installFolder's
// SETUP-RECORD folder names (the data choice): the rules the search above
// keeps for the record's data lines. Nothing when it may.
std::optional<std::string> WhyRecordedDataSetIgnored(const std::string& installFolder,
                                                     const std::string& fileName,
                                                     const std::string& dataSet);

// Where the data step's journal lives when it is not in the data set
// itself: for an install for all users, whose data set standard accounts
// may change, a folder only administrators write on the data set's volume,
// <drive>:\MOLVENAR\SETUP-RECORD\DATA-JOURNAL (the install folder's own
// when the data set lies on its drive), which the search above scans.
// Empty for the data set's own SETUP-JOURNAL: an install for one user, or
// an install folder on the data set's drive that is not (or cannot be made)
// the administrators' alone, which the log then names. installFolder and
// dataSet end with a backslash.
std::string DataJournalHome(const std::string& installFolder, const std::string& dataSet);

}  // namespace app
