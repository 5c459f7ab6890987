#include "platform/base/change_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <zlib.h>

#include "platform/base/error.h"
#include "platform/base/files.h"

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>

#include "platform/base/utf.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform {

namespace {

constexpr char kHeader[] = "molvenar-setup-journal 1";
// The line that names the protected folder of a journal kept apart from it.
constexpr std::string_view kProtects = "protects ";

// ---------------------------------------------------------------------------
// The open journal.txt and the few file operations the journal needs beyond
// files.h: a hard link, removals that say why they failed, and a flush of a
// folder's entries.

class JournalFile {
 public:
  enum class Opened { kOpen, kMissing, kHeld, kFailed };

  // A new journal, held open for the run; null with the system's error.
  // admins_only: readable by the administrators and the system account only.
  static std::unique_ptr<JournalFile> CreateNew(const std::string& path, bool admins_only,
                                                unsigned long& error);
  // An existing journal, held so that no other run takes it at the same
  // time; `how` says why there is none.
  static std::unique_ptr<JournalFile> OpenLeftover(const std::string& path,
                                                   const std::function<void()>& waiting,
                                                   Opened& how, unsigned long& error);
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Writes all of text at the end and flushes it to the disk.
  bool Append(std::string_view text);
  // The whole file.
  std::optional<std::string> ReadAll();

 private:
  explicit JournalFile(intptr_t handle) : handle_(handle) {}

  intptr_t handle_;
};

#ifdef _WIN32

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The rights of a journal only the administrators may see: full control
// for them and the system account, nothing for anyone else, nothing
// inherited. Handed down to what is made in a folder that has them.
constexpr wchar_t kAdminsOnly[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// A descriptor made from kAdminsOnly, freed with the object.
class AdminsOnly {
 public:
  AdminsOnly() {
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminsOnly, SDDL_REVISION_1,
                                                             &descriptor_, nullptr))
      attributes_ = {sizeof attributes_, descriptor_, FALSE};
    else
      error_ = GetLastError();
  }
  ~AdminsOnly() {
    if (descriptor_) LocalFree(descriptor_);
  }
  AdminsOnly(const AdminsOnly&) = delete;
  AdminsOnly& operator=(const AdminsOnly&) = delete;

  // Null (and error() the reason) when the descriptor could not be made.
  SECURITY_ATTRIBUTES* Get() { return descriptor_ ? &attributes_ : nullptr; }
  unsigned long error() const { return error_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
  unsigned long error_ = 0;
};

// The journal's folder, made when missing (one that is there is what a run
// cut short while clearing its journal away left, and is taken over).
bool MakeJournalFolder(const std::string& path, bool admins_only, unsigned long& error) {
  if (!admins_only) {
    error = ERROR_CANNOT_MAKE;
    return MakeFolder(path);
  }
  AdminsOnly rights;
  if (!rights.Get()) {
    error = rights.error();
    return false;
  }
  if (CreateDirectoryW(Widen(path).c_str(), rights.Get())) return true;
  error = GetLastError();
  return error == ERROR_ALREADY_EXISTS && IsFolder(path);
}

std::unique_ptr<JournalFile> JournalFile::CreateNew(const std::string& path, bool admins_only,
                                                    unsigned long& error) {
  AdminsOnly rights;
  if (admins_only && !rights.Get()) {
    error = rights.error();
    return nullptr;
  }
  // Readers may look; no one can take it, and no other run can open it
  // exclusively while this one lives. Each record goes through to the disk.
  // A journal of the administrators' no one else can even open: nobody
  // could hold it to make it look like a live run's.
  const HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               admins_only ? rights.Get() : nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return nullptr;
  }
  return std::unique_ptr<JournalFile>(new JournalFile(reinterpret_cast<intptr_t>(h)));
}

std::unique_ptr<JournalFile> JournalFile::OpenLeftover(const std::string& path,
                                                       const std::function<void()>& waiting,
                                                       Opened& how, unsigned long& error) {
  const std::wstring wide = Widen(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  // Shared with no one: this fails while the run that writes it holds it.
  // A scanner's moment is waited out; a live run holds it throughout.
  error = RetryWhileHeld(
      [&] {
        h = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        return h != INVALID_HANDLE_VALUE;
      },
      waiting);
  if (error == ERROR_SUCCESS) {
    how = Opened::kOpen;
    return std::unique_ptr<JournalFile>(new JournalFile(reinterpret_cast<intptr_t>(h)));
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    how = Opened::kMissing;
  else if (error == ERROR_SHARING_VIOLATION)
    how = Opened::kHeld;
  else
    how = Opened::kFailed;
  return nullptr;
}

JournalFile::~JournalFile() { CloseHandle(AsHandle(handle_)); }

bool JournalFile::Append(std::string_view text) {
  while (!text.empty()) {
    DWORD wrote = 0;
    if (!WriteFile(AsHandle(handle_), text.data(), static_cast<DWORD>(text.size()), &wrote,
                   nullptr) ||
        wrote == 0)
      return false;
    text.remove_prefix(wrote);
  }
  return FlushFileBuffers(AsHandle(handle_)) != 0;
}

std::optional<std::string> JournalFile::ReadAll() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle_), &size) || size.QuadPart > (1 << 30)) return std::nullopt;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < text.size()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), text.data() + done, static_cast<DWORD>(text.size() - done),
                  &got, &at))
      return std::nullopt;
    if (got == 0) break;
    done += got;
  }
  text.resize(done);
  return text;
}

bool MakeHardLink(const std::string& existing, const std::string& link, unsigned long& error) {
  if (CreateHardLinkW(Widen(link).c_str(), Widen(existing).c_str(), nullptr)) return true;
  error = GetLastError();
  return false;
}

// Why the old copy of path cannot be a hard link, or nothing. A link shares
// the file's attributes, and a replacement clears the read-only mark of the
// file it renames over (ReplaceFileWaiting): the old copy would lose it.
std::string WhyNoLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return "it is read-only, and a link would lose that mark when the file is replaced";
  return std::string();
}

enum class FolderGone { kYes, kNotEmpty, kFailed };

FolderGone RemoveEmptyFolder(const std::string& path, const std::function<void()>& waiting,
                             unsigned long& error) {
  const std::wstring wide = Widen(path);
  error = RetryWhileHeld([&] { return RemoveDirectoryW(wide.c_str()) != 0; }, waiting);
  if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return FolderGone::kYes;
  return error == ERROR_DIR_NOT_EMPTY ? FolderGone::kNotEmpty : FolderGone::kFailed;
}

// NTFS logs its own changes to a folder's entries; flushing them by hand
// would take a handle to the whole volume, which only an administrator gets.
void FlushFolder(const std::string&) {}

// The old file's times and attributes, given to its copy.
void CopyMarks(const std::string& from, const std::string& to) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Widen(from).c_str(), GetFileExInfoStandard, &data)) return;
  const std::wstring wide = Widen(to);
  const HANDLE h = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    SetFileTime(h, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
    CloseHandle(h);
  }
  const DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = data.dwFileAttributes & settable;
  SetFileAttributesW(wide.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
}

constexpr char kSeparator = '\\';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

#else

bool MakeJournalFolder(const std::string& path, bool, unsigned long& error) {
  error = EIO;
  return MakeFolder(path);
}

std::unique_ptr<JournalFile> JournalFile::CreateNew(const std::string& path, bool,
                                                    unsigned long& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // POSIX has no sharing modes: the lock is what tells another run that
  // this one lives. It goes when the file is closed, or the process ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    close(fd);
    unlink(path.c_str());
    return nullptr;
  }
  return std::unique_ptr<JournalFile>(new JournalFile(fd));
}

std::unique_ptr<JournalFile> JournalFile::OpenLeftover(const std::string& path,
                                                       const std::function<void()>&, Opened& how,
                                                       unsigned long& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    how = error == ENOENT || error == ENOTDIR ? Opened::kMissing : Opened::kFailed;
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    how = error == EWOULDBLOCK ? Opened::kHeld : Opened::kFailed;
    close(fd);
    return nullptr;
  }
  how = Opened::kOpen;
  return std::unique_ptr<JournalFile>(new JournalFile(fd));
}

JournalFile::~JournalFile() { close(static_cast<int>(handle_)); }

bool JournalFile::Append(std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(static_cast<int>(handle_), text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    text.remove_prefix(static_cast<size_t>(wrote));
  }
  return fsync(static_cast<int>(handle_)) == 0;
}

std::optional<std::string> JournalFile::ReadAll() {
  std::string text;
  char buffer[16384];
  for (off_t at = 0;;) {
    const ssize_t got = pread(static_cast<int>(handle_), buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

bool MakeHardLink(const std::string& existing, const std::string& link_path, unsigned long& error) {
  if (link(existing.c_str(), link_path.c_str()) == 0) return true;
  error = errno;
  return false;
}

enum class FolderGone { kYes, kNotEmpty, kFailed };

FolderGone RemoveEmptyFolder(const std::string& path, const std::function<void()>&,
                             unsigned long& error) {
  if (rmdir(path.c_str()) == 0 || errno == ENOENT) return FolderGone::kYes;
  error = errno;
  return error == ENOTEMPTY || error == EEXIST ? FolderGone::kNotEmpty : FolderGone::kFailed;
}

// A link shares the permissions, and a rename over the file leaves them.
std::string WhyNoLink(const std::string&) { return std::string(); }

// A new entry in a folder (the journal, an old copy) is on the disk only
// once the folder itself is flushed.
void FlushFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The old file's permissions and times, given to its copy.
void CopyMarks(const std::string& from, const std::string& to) {
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  utimensat(AT_FDCWD, to.c_str(), times, 0);
  chmod(to.c_str(), st.st_mode & 07777);
}

constexpr char kSeparator = '/';

bool IsSeparator(char c) { return c == '/'; }

#endif

// ---------------------------------------------------------------------------
// Copies aside.

// Copies the bytes of from into the new file to, flushed, with the old
// file's marks. On failure nothing is left at to.
bool CopyAside(const std::string& from, const std::string& to, std::string& reason) {
  const std::unique_ptr<FileReader> reader = FileReader::Open(from);
  if (!reader) {
    reason = "cannot read it";
    return false;
  }
  unsigned long error = 0;
  std::unique_ptr<NewFile> copy = NewFile::CreateNew(to, error);
  if (!copy) {
    reason = "cannot create " + to + ": " + SystemText(error);
    return false;
  }
  std::string buffer(1 << 16, '\0');
  bool ok = true;
  for (uint64_t at = 0; ok && at < reader->Size();) {
    const std::optional<size_t> got = reader->ReadAt(at, buffer.data(), buffer.size());
    ok = got && *got > 0 && copy->Write(buffer.data(), *got);
    if (got) at += *got;
  }
  ok = ok && copy->Flush() && copy->Close();
  copy.reset();
  if (!ok) {
    RemoveFile(to);
    reason = "cannot copy it to " + to;
    return false;
  }
  CopyMarks(from, to);
  return true;
}

// ---------------------------------------------------------------------------
// Lines and records.

// The standard CRC-32, zlib's, as the ZIP format uses it.
uint32_t Crc32(std::string_view text) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

std::string Line(const std::string& record) {
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(Crc32(record)));
  return std::string(sum) + ' ' + record + '\n';
}

struct Record {
  enum class Kind { kFolder, kAdd, kReplace, kCommit, kMade };
  Kind kind = Kind::kCommit;
  int kept = 0;         // kReplace: the number of its old copy
  bool linked = false;  // kReplace: kept as a hard link
  std::string path;     // relative, '/' between its parts
};

std::string RecordText(const Record& r) {
  switch (r.kind) {
    case Record::Kind::kFolder:
      return "folder " + r.path;
    case Record::Kind::kAdd:
      return "add " + r.path;
    case Record::Kind::kReplace:
      return "replace " + std::to_string(r.kept) + (r.linked ? " link " : " copy ") + r.path;
    case Record::Kind::kMade:
      return "made";
    case Record::Kind::kCommit:
      break;
  }
  return "commit";
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Whether a relative path ('/' between its parts) names something the
// journal may undo: a plain path below the folder (IsPlainRelative),
// nothing of the journal's own.
bool AllowedRelative(std::string_view path) {
  const std::string text(path);
  if (!IsPlainRelative(text)) return false;
  return !SameLetters(path.substr(0, std::min(path.find('/'), path.size())), kJournalFolderName);
}

// A record whose path AllowedRelative refuses is still read, so that it is
// named as refused rather than taken for a damaged line.
std::optional<Record> ParseRecord(std::string_view text) {
  const auto word = [&text]() {
    const size_t blank = std::min(text.find(' '), text.size());
    const std::string_view w = text.substr(0, blank);
    text.remove_prefix(std::min(blank + 1, text.size()));
    return w;
  };
  Record r;
  const std::string_view kind = word();
  if (kind == "commit" && text.empty()) return r;
  if (kind == "made" && text.empty()) {
    r.kind = Record::Kind::kMade;
    return r;
  }
  if (kind == "folder") {
    r.kind = Record::Kind::kFolder;
  } else if (kind == "add") {
    r.kind = Record::Kind::kAdd;
  } else if (kind == "replace") {
    r.kind = Record::Kind::kReplace;
    const std::string_view number = word();
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    r.kept = std::stoi(std::string(number));
    const std::string_view how = word();
    if (how != "link" && how != "copy") return std::nullopt;
    r.linked = how == "link";
    if (r.kept < 1) return std::nullopt;
  } else {
    return std::nullopt;
  }
  r.path = std::string(text);
  return r;
}

struct ReadJournal {
  bool known = false;  // the first line is this format's header
  bool committed = false;
  bool made = false;  // the run made the protected folder itself
  std::string protects;  // a journal kept apart: the folder it protects
  std::vector<Record> records;
  std::vector<std::string> refused;  // sound lines whose path is not the journal's to act on
  int ignored_lines = 0;
};

// The records of a journal's text. A line cut short or damaged is skipped:
// only the last line can be cut by a killed run, and its change was not
// allowed to happen before the line was on the disk.
ReadJournal ParseJournal(std::string_view text) {
  ReadJournal journal;
  bool first = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      ++journal.ignored_lines;
      break;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    std::optional<Record> record;
    bool sound = line.size() > 9 && line[8] == ' ' &&
                 line.substr(0, 8).find_first_not_of("0123456789abcdef") == std::string_view::npos;
    if (sound) {
      const std::string_view body = line.substr(9);
      sound = std::stoul(std::string(line.substr(0, 8)), nullptr, 16) == Crc32(body);
      if (sound && first) {
        journal.known = body == kHeader;
        first = false;
        if (!journal.known) return journal;
        continue;
      }
      if (sound && body.substr(0, kProtects.size()) == kProtects) {
        journal.protects = std::string(body.substr(kProtects.size()));
        continue;
      }
      if (sound) record = ParseRecord(body);
    }
    if (!record) {
      ++journal.ignored_lines;
      continue;
    }
    if ((record->kind == Record::Kind::kFolder || record->kind == Record::Kind::kAdd ||
         record->kind == Record::Kind::kReplace) &&
        !AllowedRelative(record->path)) {
      journal.refused.push_back("\"" + std::string(line.substr(9)) +
                                "\": names no path below the folder");
      continue;
    }
    if (record->kind == Record::Kind::kCommit)
      journal.committed = true;
    else if (record->kind == Record::Kind::kMade)
      journal.made = true;
    else
      journal.records.push_back(std::move(*record));
  }
  return journal;
}

// ---------------------------------------------------------------------------
// Where things are.

std::string JournalFolder(const std::string& folder) {
  return JoinPath(folder, kJournalFolderName);
}

std::string KeptPath(const std::string& journal_folder, int n) {
  return JoinPath(journal_folder, "kept-" + std::to_string(n));
}

std::string FullPath(const std::string& folder, const std::string& relative) {
  std::string native = relative;
  std::replace(native.begin(), native.end(), '/', kSeparator);
  return JoinPath(folder, native);
}

// The path relative to folder, '/' between its parts; throws when it does
// not lie below folder or is one the journal cannot take.
std::string RelativeOrThrow(const std::string& folder, const std::string& path) {
  std::string base = folder;
  while (!base.empty() && IsSeparator(base.back())) base.pop_back();
  std::string relative;
  if (path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 &&
      IsSeparator(path[base.size()])) {
    relative = path.substr(base.size() + 1);
    std::replace_if(relative.begin(), relative.end(), IsSeparator, '/');
  }
  if (!AllowedRelative(relative))
    throw SetupError("Cannot record " + path + ": it does not lie in " + folder);
  return relative;
}

// ---------------------------------------------------------------------------
// Undoing and clearing away, shared by the run itself and the next run.

using Point = std::function<void()>;

// Undoes records, the last first. Each undoing can be done again: a copy
// that is no longer aside was put back, a file or folder that is not there
// was removed. Each path is reached below its folder at the moment it is
// acted on, without following a link (PathBelow): what another account
// changed in the folder meanwhile cannot lead the undo outside it.
void UndoRecords(const std::string& folder, const std::string& journal_folder,
                 const std::vector<Record>& records, const std::function<void()>& waiting,
                 const Point& point, JournalReport& report) {
  std::set<std::string> touched;  // the folders whose entries changed
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    const std::string path = FullPath(folder, r->path);
    const size_t slash = r->path.rfind('/');
    touched.insert(slash == std::string::npos ? folder
                                              : FullPath(folder, r->path.substr(0, slash)));
    std::unique_ptr<PathBelow> at;
    std::string why;
    const Reach reach = PathBelow::Open(folder, r->path, at, why, waiting);
    if (reach == Reach::kRefused) report.refused.push_back(path + ": " + why);
    if (reach == Reach::kFailed) report.failed.push_back(path + ": " + why);
    const bool there = reach == Reach::kReached && at->Exists();
    unsigned long error = 0;
    switch (r->kind) {
      case Record::Kind::kAdd:
        if (!there) break;
        // The step added a file of one name: one with other names (a hard
        // link to a file elsewhere) was put there by someone else.
        if (!at->IsFolder() && at->Links() > 1) {
          report.refused.push_back(path + " has other links: not the file the step added");
          break;
        }
        error = at->RemoveFile(waiting);
        if (error != 0)
          report.failed.push_back(path + ": " + SystemText(error));
        else
          report.removed.push_back(path);
        break;
      case Record::Kind::kFolder:
        if (!there) break;
        error = at->RemoveEmptyFolder(waiting);
        if (error == 0)
          report.removed.push_back(path);
        else if (IsNotEmptyError(error))
          report.kept.push_back(path);
        else
          report.failed.push_back(path + ": " + SystemText(error));
        break;
      case Record::Kind::kReplace: {
        const std::string kept_name = "kept-" + std::to_string(r->kept);
        std::unique_ptr<PathBelow> kept;
        std::string kept_why;
        const Reach kept_reach =
            PathBelow::Open(journal_folder, kept_name, kept, kept_why, waiting);
        if (kept_reach == Reach::kMissing || (kept_reach == Reach::kReached && !kept->Exists()))
          break;  // put back before
        if (kept_reach != Reach::kReached || kept->IsFolder()) {
          report.failed.push_back(path + ": " + (kept_why.empty() ? kept->Full() + " is a folder"
                                                                  : kept_why));
          break;
        }
        if (reach == Reach::kMissing) {
          report.refused.push_back(path + ": its folder is gone, " + kept->Full() +
                                   " cannot be put back");
          break;
        }
        if (reach != Reach::kReached) break;
        // A link to a file that was never replaced: the file is as it was,
        // and only the link is the journal's to clear.
        if (there && SameFileObject(kept->Full(), at->Full())) {
          error = kept->RemoveFile(waiting);
          if (error != 0) report.journal_left.push_back(kept->Full() + ": " + SystemText(error));
          break;
        }
        error = at->MoveHere(*kept, waiting);
        if (error == 0)
          report.put_back.push_back(path);
        else
          report.failed.push_back(path + ": " + SystemText(error));
        break;
      }
      case Record::Kind::kCommit:
      case Record::Kind::kMade:
        break;
    }
    point();
  }
  // What was put back is on the disk before the journal that says how goes.
  for (const std::string& changed : touched) FlushFolder(changed);
}

// Removes the old copies kept-1 .. kept-<last>, then the journal (closed
// first) and its folder. A cut anywhere here leaves a journal whose
// undoing, or clearing, is done again.
void ClearJournal(const std::string& journal_folder, int last, std::unique_ptr<JournalFile>& file,
                  const std::function<void()>& waiting, const Point& point, JournalReport& report) {
  // Past the last recorded, the copies a run cut short made for records
  // it had not yet written (one, or a whole batch of them).
  for (int n = 1; n <= last || PathExists(KeptPath(journal_folder, n)); ++n) {
    const std::string kept = KeptPath(journal_folder, n);
    const unsigned long error = RemoveFileWaiting(kept, waiting);
    if (error != 0) report.journal_left.push_back(kept + ": " + SystemText(error));
  }
  if (!report.failed.empty() || !report.journal_left.empty()) {
    report.state = JournalReport::State::kIncomplete;
    return;
  }
  point();
  file.reset();
  const std::string journal_path = JoinPath(journal_folder, kJournalFileName);
  unsigned long error = RemoveFileWaiting(journal_path, waiting);
  if (error != 0) {
    report.journal_left.push_back(journal_path + ": " + SystemText(error));
    report.state = JournalReport::State::kIncomplete;
    return;
  }
  // The journal is gone, so the job is done; a folder that someone put
  // something else in stays and is named.
  if (RemoveEmptyFolder(journal_folder, waiting, error) != FolderGone::kYes)
    report.kept.push_back(journal_folder);
}

// The protected folder, when the run that journalled made it: removed
// once the journal has gone, unless something else lies in it now.
void RemoveMadeFolder(const std::string& folder, const std::function<void()>& waiting,
                      JournalReport& report) {
  unsigned long error = 0;
  switch (RemoveEmptyFolder(folder, waiting, error)) {
    case FolderGone::kYes:
      report.removed.push_back(folder);
      break;
    case FolderGone::kNotEmpty:
    case FolderGone::kFailed:
      report.kept.push_back(folder);
      break;
  }
}

int LastKept(const std::vector<Record>& records) {
  int last = 0;
  for (const Record& r : records) last = std::max(last, r.kept);
  return last;
}

}  // namespace

// ---------------------------------------------------------------------------

struct ChangeJournal::Impl {
  enum class Phase { kOpen, kCommitted, kEnded };

  std::string folder;
  std::string journal_folder;
  JournalOptions options;
  std::unique_ptr<JournalFile> file;
  std::vector<Record> records;
  std::set<std::string> recorded;  // relative paths
  std::set<std::string> written_through;  // relative paths their writers flushed
  int next_kept = 1;
  int step = 0;
  bool made = false;      // the folder was made for this step
  bool broken = false;    // a line may be cut short: nothing more is written
  bool together = false;  // inside Together: records wait in `pending`
  std::string pending;
  bool undoing = false;  // Undo has begun: nothing more is recorded or committed
  Phase phase = Phase::kOpen;

  void Reached() {
    ++step;
    if (options.fault) options.fault(step);
  }

  void Usable(const std::string& what) const {
    if (phase != Phase::kOpen || undoing)
      throw SetupError("Cannot " + what + ": the journal has ended");
    if (broken)
      throw SetupError("Cannot " + what + ": the journal in " + journal_folder +
                       " could not be written");
  }

  void Write(const std::string& text, const std::string& what) { WriteLines(Line(text), what); }

  // Whole lines, written and flushed at once.
  void WriteLines(const std::string& lines, const std::string& what) {
    if (!file->Append(lines)) {
      broken = true;
      throw SetupError("Cannot " + what + ": the journal in " + journal_folder +
                       " could not be written");
    }
  }

  // Each file the step placed, handed to the disk, and on POSIX the
  // entries of the folders it changed: only then may the commit let the
  // old copies go.
  void FlushPlaced() {
    std::set<std::string> folders;
    for (const Record& r : records) {
      if (r.kind != Record::Kind::kAdd && r.kind != Record::Kind::kReplace) continue;
      const size_t slash = r.path.rfind('/');
      folders.insert(slash == std::string::npos ? folder
                                                : FullPath(folder, r.path.substr(0, slash)));
      if (written_through.count(r.path)) continue;
      std::unique_ptr<PathBelow> at;
      std::string why;
      const Reach reach = PathBelow::Open(folder, r.path, at, why, options.waiting);
      if (reach == Reach::kMissing || (reach == Reach::kReached && !at->Exists())) continue;
      if (reach != Reach::kReached) throw SetupError("Cannot commit: " + why);
      if (at->IsFolder()) continue;  // a folder where a file went: the undo refuses it
      const unsigned long error = at->FlushFile(options.waiting);
      if (error != 0)
        throw SetupError("Cannot commit: " + at->Full() + " cannot be written to the disk: " +
                         SystemText(error));
      if (options.flushed) options.flushed(at->Full());
    }
    for (const std::string& changed : folders) FlushFolder(changed);
  }

  void Write(Record record) {
    if (together)
      pending += Line(RecordText(record));
    else
      Write(RecordText(record), "record " + FullPath(folder, record.path));
    records.push_back(std::move(record));
    recorded.insert(records.back().path);
    Reached();
  }
};

ChangeJournal::ChangeJournal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ChangeJournal::~ChangeJournal() = default;

std::unique_ptr<ChangeJournal> ChangeJournal::Begin(const std::string& folder,
                                                    JournalOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->folder = folder;
  impl->options = std::move(options);
  impl->journal_folder =
      impl->options.home.empty() ? JournalFolder(folder) : impl->options.home;
  if (!IsFolder(folder)) throw SetupError("Cannot begin a journal: " + folder + " is no folder");
  const std::string journal_path = JoinPath(impl->journal_folder, kJournalFileName);
  if (PathExists(journal_path))
    throw SetupError("A journal of an earlier run is still in " + impl->journal_folder);
  // A folder without a journal is what a run cut short while clearing its
  // journal away leaves; it is taken over.
  unsigned long error = 0;
  if (!MakeJournalFolder(impl->journal_folder, impl->options.admins_only, error))
    throw SetupError("Cannot create " + impl->journal_folder + ": " + SystemText(error));
  FlushFolder(folder);
  impl->file = JournalFile::CreateNew(journal_path, impl->options.admins_only, error);
  if (!impl->file) throw SetupError("Cannot create " + journal_path + ": " + SystemText(error));
  FlushFolder(impl->journal_folder);
  // The mark of a folder made for the step goes down with the first line:
  // a journal is never without it.
  std::string first = Line(kHeader);
  // Kept apart, the journal says itself which folder it protects: the next
  // run finds it in its home and needs nothing else to undo it.
  if (!impl->options.home.empty()) first += Line(std::string(kProtects) + folder);
  if (impl->options.folder_made) {
    Record made;
    made.kind = Record::Kind::kMade;
    first += Line(RecordText(made));
    impl->made = true;
  }
  if (!impl->file->Append(first))
    throw SetupError("Cannot begin the journal in " + impl->journal_folder);
  impl->Reached();
  return std::unique_ptr<ChangeJournal>(new ChangeJournal(std::move(impl)));
}

KeptAside ChangeJournal::WillReplace(const std::string& path) {
  Impl& j = *impl_;
  const std::string relative = RelativeOrThrow(j.folder, path);
  j.Usable("record " + path);
  if (j.recorded.count(relative)) return {KeptAside::How::kRecorded, {}};
  if (!IsFile(path)) throw SetupError("Cannot keep " + path + " aside: there is no such file");
  const int n = j.next_kept;
  const std::string kept = KeptPath(j.journal_folder, n);
  // A copy a run cut short made before its record was written.
  unsigned long error = RemoveFileWaiting(kept, j.options.waiting);
  if (error != 0) throw SetupError("Cannot remove " + kept + ": " + SystemText(error));
  KeptAside result;
  result.how = KeptAside::How::kCopy;
  if (j.options.aside == AsideCopy::kLinkWhereSupported) {
    result.why_not_linked = WhyNoLink(path);
    if (result.why_not_linked.empty()) {
      if (MakeHardLink(path, kept, error))
        result.how = KeptAside::How::kLink;
      else
        result.why_not_linked = SystemText(error);
    }
  }
  std::string reason;
  if (result.how == KeptAside::How::kCopy && !CopyAside(path, kept, reason))
    throw SetupError("Cannot keep a copy of " + path + ": " + reason);
  if (!j.together) FlushFolder(j.journal_folder);
  j.Reached();
  j.next_kept = n + 1;
  Record record;
  record.kind = Record::Kind::kReplace;
  record.kept = n;
  record.linked = result.how == KeptAside::How::kLink;
  record.path = relative;
  j.Write(std::move(record));
  return result;
}

void ChangeJournal::WillAdd(const std::string& path) {
  Impl& j = *impl_;
  const std::string relative = RelativeOrThrow(j.folder, path);
  j.Usable("record " + path);
  if (j.recorded.count(relative)) return;
  // Undoing removes what was added: it must not have been there before.
  if (PathExists(path)) throw SetupError("Cannot record " + path + " as new: it is there already");
  Record record;
  record.kind = Record::Kind::kAdd;
  record.path = relative;
  j.Write(std::move(record));
}

void ChangeJournal::WillCreateFolder(const std::string& path) {
  Impl& j = *impl_;
  const std::string relative = RelativeOrThrow(j.folder, path);
  j.Usable("record " + path);
  if (j.recorded.count(relative) || IsFolder(path)) return;
  if (PathExists(path))
    throw SetupError("Cannot record the folder " + path + ": a file of that name is there");
  Record record;
  record.kind = Record::Kind::kFolder;
  record.path = relative;
  j.Write(std::move(record));
}

void ChangeJournal::WrittenThrough(const std::string& path) {
  Impl& j = *impl_;
  const std::string relative = RelativeOrThrow(j.folder, path);
  if (!j.recorded.count(relative))
    throw SetupError("Cannot take " + path + " as written through: it was not recorded");
  j.written_through.insert(relative);
}

void ChangeJournal::Together(const std::function<void()>& body) {
  Impl& j = *impl_;
  j.Usable("record changes");
  if (j.together) throw SetupError("Cannot record changes: already recording together");
  j.together = true;
  try {
    body();
  } catch (...) {
    // Nothing of it may be changed now; what it kept aside goes with the
    // journal's other copies.
    j.together = false;
    j.pending.clear();
    throw;
  }
  j.together = false;
  FlushFolder(j.journal_folder);
  const std::string lines = std::move(j.pending);
  j.pending.clear();
  if (!lines.empty()) j.WriteLines(lines, "record changes");
}

JournalReport ChangeJournal::Commit() {
  Impl& j = *impl_;
  if (j.phase == Impl::Phase::kOpen) {
    j.Usable("commit");
    if (j.options.flush_placed) j.FlushPlaced();
    j.Write(RecordText(Record{}), "commit");
    j.phase = Impl::Phase::kCommitted;
    j.Reached();
  }
  if (j.phase != Impl::Phase::kCommitted) throw SetupError("Cannot commit: the journal has ended");
  JournalReport report;
  report.state = JournalReport::State::kCleared;
  ClearJournal(
      j.journal_folder, j.next_kept, j.file, j.options.waiting, [&j] { j.Reached(); }, report);
  if (report.state != JournalReport::State::kIncomplete) j.phase = Impl::Phase::kEnded;
  return report;
}

JournalReport ChangeJournal::Undo() {
  Impl& j = *impl_;
  if (j.phase != Impl::Phase::kOpen) throw SetupError("Cannot undo: the journal has ended");
  j.undoing = true;
  JournalReport report;
  const Point point = [&j] { j.Reached(); };
  UndoRecords(j.folder, j.journal_folder, j.records, j.options.waiting, point, report);
  if (!report.failed.empty()) {
    report.state = JournalReport::State::kIncomplete;
    return report;
  }
  report.state = JournalReport::State::kUndone;
  ClearJournal(j.journal_folder, j.next_kept, j.file, j.options.waiting, point, report);
  if (report.state != JournalReport::State::kIncomplete) {
    j.phase = Impl::Phase::kEnded;
    if (j.made) RemoveMadeFolder(j.folder, j.options.waiting, report);
  }
  return report;
}

namespace {

// A full path reached part by part from its root ("X:\\" on Windows, "/"
// on POSIX), no link followed on the way.
Reach ReachFromRoot(const std::string& path, std::unique_ptr<PathBelow>& held, std::string& why,
                    const std::function<void()>& waiting) {
#ifdef _WIN32
  const bool rooted = path.size() > 3 && path[1] == ':' && IsSeparator(path[2]);
  const size_t root = 3;
#else
  const bool rooted = path.size() > 1 && path[0] == '/';
  const size_t root = 1;
#endif
  if (!rooted) {
    why = "not a full path";
    return Reach::kRefused;
  }
  std::string relative = path.substr(root);
  while (!relative.empty() && IsSeparator(relative.back())) relative.pop_back();
  std::replace_if(relative.begin(), relative.end(), IsSeparator, '/');
  return PathBelow::Open(path.substr(0, root), relative, held, why, waiting);
}

// Undoes the journal in journal_folder; folder is the one it protects, or
// empty for a journal kept apart, which names its folder itself.
JournalReport UndoLeftoverAt(std::string folder, const std::string& journal_folder,
                             const JournalOptions& options) {
  const bool kept_apart = folder.empty();
  JournalReport report;
  const std::string journal_path = JoinPath(journal_folder, kJournalFileName);
  JournalFile::Opened how = JournalFile::Opened::kFailed;
  unsigned long error = 0;
  std::unique_ptr<JournalFile> file =
      JournalFile::OpenLeftover(journal_path, options.waiting, how, error);
  switch (how) {
    case JournalFile::Opened::kOpen:
      break;
    case JournalFile::Opened::kMissing: {
      // What a run cut short after its journal was removed leaves.
      unsigned long ignored = 0;
      if (IsFolder(journal_folder)) RemoveEmptyFolder(journal_folder, options.waiting, ignored);
      return report;
    }
    case JournalFile::Opened::kHeld:
      report.state = JournalReport::State::kLive;
      return report;
    case JournalFile::Opened::kFailed:
      report.state = JournalReport::State::kIncomplete;
      report.failed.push_back(journal_path + ": " + SystemText(error));
      return report;
  }
  report.state = JournalReport::State::kIncomplete;
  const std::optional<std::string> text = file->ReadAll();
  if (!text) {
    report.failed.push_back(journal_path + ": cannot be read");
    return report;
  }
  const ReadJournal journal = ParseJournal(*text);
  report.ignored_lines = journal.ignored_lines;
  if (folder.empty()) {
    folder = journal.protects;
    report.folder = folder;
    // Cut short before its second line, a journal kept apart changed
    // nothing yet; without it, nothing can be undone.
    if (folder.empty() && !journal.records.empty()) {
      report.failed.push_back(journal_path + ": names no folder it protects");
      return report;
    }
  }
  report.refused = journal.refused;
  // A run cut short while it wrote its first line changed nothing; a
  // journal of another format is not acted on at all.
  if (!journal.known && !text->empty() && text->find('\n') != std::string::npos) {
    report.failed.push_back(journal_path + ": not a journal this setup can read");
    return report;
  }
  int step = 0;
  const Point point = [&step, &options] {
    ++step;
    if (options.fault) options.fault(step);
  };
  // A journal kept apart protects a folder other accounts may change: it
  // must still be that folder, reached from its drive's root without a
  // link (one put in its place would lead the undo elsewhere), and it is
  // held so until the undo is done. Else nothing of it is undone, and the
  // journal goes all the same.
  std::unique_ptr<PathBelow> protected_folder;
  bool refused = false;
  if (kept_apart && !journal.committed && !journal.records.empty()) {
    std::string why;
    const Reach reach = ReachFromRoot(folder, protected_folder, why, options.waiting);
    refused = reach == Reach::kRefused || reach == Reach::kFailed;
    if (refused) report.refused.push_back(folder + ": " + why + ": nothing of it undone");
  }
  if (!journal.committed && !refused) {
    UndoRecords(folder, journal_folder, journal.records, options.waiting, point, report);
    if (!report.failed.empty()) return report;
  }
  protected_folder.reset();
  report.state = journal.committed ? JournalReport::State::kCleared : JournalReport::State::kUndone;
  // One more than the last recorded: the copy a run cut short made before
  // its record was written.
  ClearJournal(journal_folder, LastKept(journal.records) + 1, file, options.waiting, point,
               report);
  if (report.state == JournalReport::State::kUndone && journal.made && !folder.empty() &&
      !refused)
    RemoveMadeFolder(folder, options.waiting, report);
  return report;
}

}  // namespace

JournalReport UndoLeftover(const std::string& folder, const JournalOptions& options) {
  return UndoLeftoverAt(folder, JournalFolder(folder), options);
}

JournalReport UndoLeftoverIn(const std::string& home, const JournalOptions& options) {
  return UndoLeftoverAt(std::string(), home, options);
}

}  // namespace platform
