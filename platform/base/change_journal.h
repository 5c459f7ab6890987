#pragma once
// A change journal: what one installation step changes below one folder,
// written down before each change, so that the step can be undone as a
// whole, by the run itself when the step fails or by the next run when this
// one was killed or lost its power halfway.
//
// The journal lives inside the folder it protects, in a folder of its own:
//
//   <folder>\SETUP-JOURNAL\journal.txt   the records, one a line
//   <folder>\SETUP-JOURNAL\kept-<n>      the old copy of the n-th replaced file
//
// Inside the folder, because the old copies must lie on the same volume as
// the files they stand for (a hard link, or a rename back, never crosses a
// volume) and because the next run looks for a leftover exactly where it
// installs. Upper case, as the installation's own folders are, and named for
// what it is, so a person who meets it knows who made it; no archive installs
// a folder of that name. The copies are numbered, not named after their
// files: one flat folder, no name longer than its original, no clash between
// two files of the same name in different folders.
//
// A folder that standard accounts may change keeps its journal elsewhere on
// its volume (JournalOptions::home), where only administrators write: a
// journal anyone may write would let them choose what a run with
// administrator's rights moves and removes.
//
// journal.txt is plain UTF-8 text, appended to and flushed to the disk
// before the change it describes may happen. Each line is
//
//   <CRC-32 of the rest of the line, 8 lower-case hex digits> <record>\n
//
// and the records are
//
//   molvenar-setup-journal 1       the first line
//   protects <full path>           a journal kept apart: the folder it protects
//   made                           the run made the protected folder itself
//   folder <path>                  a folder is about to be created
//   add <path>                     a file is about to be added
//   replace <n> link|copy <path>   kept-<n> holds the file's old bytes
//   commit                         the step succeeded: undo nothing
//
// where <path> is relative to the protected folder, with '/' between its
// parts. A line cut short by a killed run (no line end, or a sum that does
// not match) is ignored: its change had not been allowed to happen yet.
//
// The run that writes a journal holds journal.txt open until it commits or
// undoes (on Windows shared with readers only, on POSIX under an exclusive
// flock), so another run tells a live journal, which it must leave alone,
// from one left by a run that is gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The name of the journal's folder inside the protected folder, and of the
// journal's file in its folder.
constexpr const char* kJournalFolderName = "SETUP-JOURNAL";
constexpr const char* kJournalFileName = "journal.txt";

// How the old copy of a replaced file is kept aside.
enum class AsideCopy {
  kLinkWhereSupported,  // a hard link, a copy where the volume has none (FAT)
  kCopy,                // always a copy
};

struct JournalOptions {
  AsideCopy aside = AsideCopy::kLinkWhereSupported;
  // Runs between the tries past a program that holds a file for a moment
  // (Windows; see RetryWhileHeld).
  std::function<void()> waiting;
  // For the tests: called with 1, 2, 3, ... at each point where a killed run
  // could stop: after each record is on the disk, after each old copy is
  // kept aside, after each change undone, after the commit record, before
  // the journal's own files go. A test throws there to cut the run short.
  std::function<void(int step)> fault;
  // For the tests: called with each file the step placed (added or
  // replaced) once Commit has handed it to the disk, before the commit
  // record is written.
  std::function<void(const std::string& path)> flushed;
  // For the journal's benchmark only: false leaves the placed files to the
  // system's cache at the commit, to measure what handing them to the disk
  // costs. Every run flushes.
  bool flush_placed = true;
  // The caller made the protected folder for this step: undoing removes it
  // as well, once the journal is gone, unless something else lies in it.
  bool folder_made = false;
  // The journal's own folder, when it is not <folder>\SETUP-JOURNAL: for a
  // folder that standard accounts may change (the data set of an install
  // for all users), whose journal must lie where only administrators write.
  // It must be on the protected folder's volume (an old copy may be a hard
  // link). The journal then names the folder in a line of its own,
  //   protects <full path of the folder>
  // after the first, and UndoLeftoverIn undoes it from its home alone.
  std::string home;
  // The journal's folder (when made here) and file readable and writable
  // by the administrators and the system account only (Windows): no other
  // account can read the journal, or hold it open so that it looks like a
  // live run's for ever.
  bool admins_only = false;
};

// How WillReplace kept the old copy, for the log.
struct KeptAside {
  enum class How {
    kLink,      // a hard link: nothing copied
    kCopy,      // a copy of the bytes
    kRecorded,  // the path was recorded before in this step: nothing new kept
  };
  How how = How::kLink;
  // With kCopy under kLinkWhereSupported: why no link could be made.
  std::string why_not_linked;
};

// What undoing (or clearing away) a journal did, for the log.
struct JournalReport {
  enum class State {
    kNone,        // UndoLeftover: no journal in the folder
    kLive,        // UndoLeftover: a running setup holds it; left alone
    kUndone,      // every change undone, the journal removed
    kCleared,     // committed: only the journal and its copies removed
    kIncomplete,  // not all could be done: the journal stays for the next run
  };
  State state = State::kNone;
  std::vector<std::string> put_back;  // replaced files given their old bytes again
  std::vector<std::string> removed;   // added files and created folders removed
  std::vector<std::string> kept;      // created folders left since they are not empty
  std::vector<std::string> failed;    // "<path>: <the system's reason>": not put back or removed
  // What was not acted on because it is not the step's to change, and never
  // will be: a line that names no path below the folder, or a link (a
  // junction, a symbolic link) where the path leads, or something else than
  // the step made there. The journal goes all the same.
  std::vector<std::string> refused;
  // The journal's own files that could not go ("<path>: <reason>"): every
  // file is as it was, and the next run clears the journal away.
  std::vector<std::string> journal_left;
  int ignored_lines = 0;              // lines cut short or damaged, not acted on
  std::string folder;                 // UndoLeftoverIn: the folder the journal protects
};

// One step's journal. Begin it before the first change; call Will... before
// each change; end with Commit or Undo. A journal destroyed without either
// only closes its file: what it recorded is undone by the next run's
// UndoLeftover, as if this run had been killed.
//
// Paths are full UTF-8 paths below the protected folder, made from the
// folder as Begin was given it (JoinPath). A replaced file must be replaced
// by a rename over it or removed and made anew, never written into: its old
// copy may be a hard link to it.
//
// An undo trusts nothing of the paths it reads: each is reached part by
// part below the protected folder without following a link, at the moment
// it acts (PathBelow), and a line that leads elsewhere is refused, named
// in the report and otherwise left alone, so that it can never make every
// later run fail.
class ChangeJournal {
 public:
  // Makes the journal's folder and file in `folder`, which must exist.
  // Throws SetupError when a journal is there already (UndoLeftover first)
  // or the journal cannot be written.
  static std::unique_ptr<ChangeJournal> Begin(const std::string& folder,
                                              JournalOptions options = {});
  ~ChangeJournal();
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  // Each records its change, flushed to the disk, or throws SetupError (the
  // change may then not be made). A path recorded before in this step is
  // not recorded again.
  // The file at path is about to be replaced or removed: its old copy is
  // kept aside first.
  KeptAside WillReplace(const std::string& path);
  // A file is about to be made where nothing is yet.
  void WillAdd(const std::string& path);
  // A folder is about to be made; one that exists already needs no record.
  void WillCreateFolder(const std::string& path);
  // The writer of path (recorded before) hands it to the disk itself and
  // may hold it so that nobody opens it for writing (the engine library,
  // held from its deployment to the end of the run): Commit does not open
  // it again.
  void WrittenThrough(const std::string& path);

  // Runs body, whose Will... calls keep their old copies at once and have
  // their records written to the disk together, in one write, when body
  // returns: for the many changes of one archive, all known before any of
  // them may be made. Throws what body throws (nothing of it may then be
  // changed) and SetupError as the Will... calls do.
  void Together(const std::function<void()>& body);

  // The step succeeded: each file it placed is handed to the disk first
  // (so that a power cut after the commit cannot leave a file whose old
  // copy is gone and whose new bytes never reached the disk), then the
  // commit is recorded and the old copies and the journal go. Throws
  // SetupError when a file cannot be flushed or the commit cannot be
  // recorded; the changes can still be undone then. kIncomplete when some of the journal's own files could not
  // be removed (the next run clears them).
  JournalReport Commit();
  // The step failed: every change recorded is undone, the last first, and
  // the journal goes; kIncomplete, with the journal kept, when a file
  // cannot be put back or removed. Undo again (or UndoLeftover in a later
  // run) finishes the job.
  JournalReport Undo();

 private:
  struct Impl;
  explicit ChangeJournal(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

// Undoes a journal that a run which is gone left in folder (or clears it
// away when it was committed). A journal another run holds is left alone
// (kLive); kNone when there is none.
JournalReport UndoLeftover(const std::string& folder, const JournalOptions& options = {});
// The same for a journal kept in a home of its own (JournalOptions::home):
// the folder it undoes in is the one its "protects" line names.
JournalReport UndoLeftoverIn(const std::string& home, const JournalOptions& options = {});

}  // namespace platform
