#pragma once
// Files and folders on disk: the one place that creates, writes and
// replaces files. Paths are UTF-8; on Windows they are widened for the wide
// API, so no name is lost to the ANSI code page, and a relative path is
// taken relative to the current directory.
//
// On Windows a program that holds a file for a moment (a virus scanner or
// the search indexer often opens a file just after it was closed) makes the
// system refuse a rename or a creation; those are tried again, `waiting`
// running between the tries (a window's thread passes its messages there).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

#ifdef _WIN32
constexpr int kHeldTries = 20;
constexpr unsigned long kHeldPauseMs = 100;

// The errors a passing holder causes: access denied, sharing violation,
// lock violation. Error codes here are Windows error codes (a DWORD).
bool IsHeldError(unsigned long error);

// Runs `attempt` (which leaves its failure in GetLastError) until it
// succeeds, fails for another reason, or kHeldTries tries have failed.
// Gives 0 on success, else the error of the last try.
unsigned long RetryWhileHeld(const std::function<bool()>& attempt,
                             const std::function<void()>& waiting);

// Renames `from` over `to` (both full paths), clearing the read-only mark of
// an existing `to` first, since Windows refuses to rename onto such a file.
// Waits out a holder as RetryWhileHeld does; 0 or the last error.
unsigned long ReplaceFileWaiting(const wchar_t* from, const wchar_t* to,
                                 const std::function<void()>& waiting);

// Creates the folder and any missing parents. The outcome is not reported:
// the next file operation on a missing folder says what went wrong.
void ForceFolders(const std::string& path);
#endif

// folder + the platform's separator + name; folder may end in a separator.
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsFolder(const std::string& path);
// True only for a file, not for a folder of that name.
bool IsFile(const std::string& path);
bool PathExists(const std::string& path);
// Creates one folder; true when path is a folder afterwards.
bool MakeFolder(const std::string& path);
// Renames from to to, replacing a file that is there. On Windows the
// target's read-only mark is cleared first and a holder of either file is
// waited out. False on failure, with the system's reason; from is then
// still in place.
bool MoveOver(const std::string& from, const std::string& to, const std::function<void()>& waiting,
              std::string& reason);
// The size of the file at path; nothing when there is none (or a folder).
std::optional<uint64_t> FileSize(const std::string& path);
// Best effort: used to clean up after a failure already being reported.
void RemoveFile(const std::string& path);
// Removes the file at path, waiting out a holder on Windows; a read-only
// file goes too (its mark belongs to the file, which another link may
// still reach, so it is put back once the name is gone). 0 when it is gone
// or was never there, else the system's error.
unsigned long RemoveFileWaiting(const std::string& path, const std::function<void()>& waiting);
// Bytes free for this user on the volume that holds folder; nothing when
// the system cannot tell.
std::optional<uint64_t> FreeSpace(const std::string& folder);
// Full path of the library or program file that holds the code at address.
std::string FileContaining(const void* address);
// Whether both paths exist and reach the same file or folder, however they
// name it (another case, a short name, a link).
bool SameFileObject(const std::string& a, const std::string& b);

// Whether `relative` ('/' between its parts) names something strictly
// below a folder: no empty, "." or ".." part (nor one of dots and blanks
// only, which Windows reads as such), no drive, no ':' stream, no backslash,
// no control character; so no absolute or UNC path either.
bool IsPlainRelative(const std::string& relative);

// What PathBelow::Open found.
enum class Reach {
  kReached,  // every folder on the way is held; the last part may be missing
  kMissing,  // a folder on the way is not there: nothing below it to act on
  kRefused,  // not a plain relative path, or a link on the way (the last part included)
  kFailed,   // the system refused to open a folder on the way
};

// A path below a folder reached one part at a time without following a
// link, for the changes made where another account may have put a link in
// the way since the path was written down (a change journal's undo, a
// removal): each folder from `folder` down to the last part's is opened
// without following a reparse point (Windows) or symbolic link (POSIX) and
// held while this lives. On Windows the folders are held without delete
// sharing, so nobody can rename or replace one until the change is made;
// on POSIX the changes are made relative to the last folder's descriptor.
// `folder` itself is taken as given: whoever names it answers for it.
class PathBelow {
 public:
  static Reach Open(const std::string& folder, const std::string& relative,
                    std::unique_ptr<PathBelow>& held, std::string& why,
                    const std::function<void()>& waiting = nullptr);
  ~PathBelow();
  PathBelow(const PathBelow&) = delete;
  PathBelow& operator=(const PathBelow&) = delete;

  // folder joined with the parts, with the platform's separator.
  const std::string& Full() const { return full_; }
  // What the last part was when opened.
  bool Exists() const { return exists_; }
  bool IsFolder() const { return folder_; }
  uint32_t Links() const { return links_; }

  // Each gives 0 or the system's error; a last part already gone is 0.
  // Removes the file (a folder is refused), waiting out a holder.
  unsigned long RemoveFile(const std::function<void()>& waiting);
  // Removes the folder when empty; IsNotEmptyError tells one that is not.
  unsigned long RemoveEmptyFolder(const std::function<void()>& waiting);
  // Renames from's file over this path, clearing a read-only mark here.
  unsigned long MoveHere(const PathBelow& from, const std::function<void()>& waiting);
  // Hands the file's written bytes to the disk, and on POSIX its folder's
  // entries too (a rename or a new name is on the disk only then; NTFS
  // logs its own).
  unsigned long FlushFile(const std::function<void()>& waiting);

 private:
  PathBelow() = default;
  struct Held;

  std::unique_ptr<Held> held_;
  std::string full_;
  std::string last_;
  bool exists_ = false;
  bool folder_ = false;
  uint32_t links_ = 0;
};

// True for the error removing a folder that is not empty gives.
bool IsNotEmptyError(unsigned long error);

// True for the error a creation gives when something of that name exists.
bool IsExistsError(unsigned long error);

// A file opened for reading only, shared with other readers; closed when
// destroyed.
class FileReader {
 public:
  // Null when the file cannot be opened or its size cannot be learned.
  static std::unique_ptr<FileReader> Open(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  uint64_t Size() const { return size_; }
  // Reads up to n bytes at offset: fewer only at the end of the file.
  // Nothing when the system refuses.
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t n);

 private:
  FileReader(intptr_t handle, uint64_t size) : handle_(handle), size_(size) {}

  intptr_t handle_;
  uint64_t size_;
};

// A file opened for writing only, shared with no other opener; closed when
// destroyed.
class NewFile {
 public:
  // Creates path only where nothing of that name exists yet. Null on
  // failure, with the system's error code in `error`.
  static std::unique_ptr<NewFile> CreateNew(const std::string& path, unsigned long& error);
  // Creates path anew, waiting out a holder: a file that is there is
  // removed first (its name only: a change journal may keep its bytes as
  // another link to the same file, which writing into it would change),
  // then the file is created only where none is. Null on failure, with the
  // system's error code in `error`.
  static std::unique_ptr<NewFile> CreateWaiting(const std::string& path,
                                                const std::function<void()>& waiting,
                                                unsigned long& error);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes all n bytes; false when the system refuses.
  bool Write(const void* data, size_t n);
  // Hands the written bytes to the disk.
  bool Flush();
  // Sets the modification time (MS-DOS date and time, local time); left
  // alone when invalid.
  void SetTime(uint16_t dos_date, uint16_t dos_time);
  // False when the data cannot be flushed on closing.
  bool Close();

 private:
  explicit NewFile(intptr_t handle) : handle_(handle) {}

  intptr_t handle_;
};

// How WriteBesideThenReplace makes the copy beside the file.
enum class BesideCopy {
  kNew,      // any old copy removed first, then created only where none is
  kWaiting,  // created or emptied, waiting out a holder
};

// The step at which WriteBesideThenReplace failed.
enum class BesideStep { kDone, kCreate, kWrite, kReplace };

struct BesideOutcome {
  BesideStep step = BesideStep::kDone;
  unsigned long error = 0;  // the system's code for kCreate and kReplace
};

// Writes a new copy of path under the name `beside` with `write` (false:
// the writing failed), closes it and renames it over path, waiting out a
// holder: a failure at any point leaves path as it was and removes the
// copy. What `write` throws passes through, the copy removed.
BesideOutcome WriteBesideThenReplace(const std::string& path, const std::string& beside,
                                     BesideCopy how, const std::function<bool(NewFile&)>& write,
                                     const std::function<void()>& waiting);

// The same for tools that report a failure by an exception: a copy made
// only where none is, no holder waited out. `write` throws on its own
// failures; a failed step throws SetupError "Cannot create <beside>",
// "Cannot write <path>" or "Cannot replace <path>: <the system's reason>".
void ReplaceWithNewCopy(const std::string& path, const std::string& beside,
                        const std::function<void(NewFile&)>& write);

}  // namespace platform
