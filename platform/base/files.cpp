/*
 * Implements the file operations twice, on the Win32 API and on POSIX calls; the path check and
 * the write-beside-then-rename logic at the end serve both. On Windows a waiting callback ends up
 * in RetryWhileHeld, which repeats an attempt while another program holds the file; the POSIX
 * versions do not call it. PathBelow::Open walks a relative path part by part, refuses links below
 * the starting folder and keeps the folders open, and the object's removals, renames and flushes
 * then act on what was reached. WriteBesideThenReplace combines NewFile and Rename, so that a file
 * gets new bytes by a rename and is never written into.
 */
#include "platform/base/files.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/error.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/base/utf.h"
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#endif

namespace platform {

#ifdef _WIN32

namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WideText(path).c_str()); }

// 0 or the system's error code.
unsigned long Rename(const std::string& from, const std::string& to,
                     const std::function<void()>& waiting) {
  return ReplaceFileWaiting(WideText(from).c_str(), WideText(to).c_str(), waiting);
}

}  // namespace

// Access denied is included because Windows also reports it for a file that is deleted but still
// open somewhere. A real lack of rights gives the same code, and then uses up all the tries.
bool IsHeldError(unsigned long error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

// attempt must leave its reason in GetLastError when it returns false, since the code is read
// right after it. An error that is not a held one returns at once. There is no pause after the
// last try: if kHeldTries were 3, there would be three attempts and two pauses.
unsigned long RetryWhileHeld(const std::function<bool()>& attempt,
                             const std::function<void()>& waiting) {
  DWORD error = ERROR_SUCCESS;
  for (int tried = 1;; ++tried) {
    if (attempt()) return ERROR_SUCCESS;
    error = GetLastError();
    if (!IsHeldError(error) || tried == kHeldTries) return error;
    if (waiting) waiting();
    Sleep(kHeldPauseMs);
  }
}

unsigned long ReplaceFileWaiting(const wchar_t* from, const wchar_t* to,
                                 const std::function<void()>& waiting) {
  return RetryWhileHeld(
      [&] {
        // MoveFileExW does not replace a read-only file, so the attribute is cleared first. This
        // happens inside the attempt, so each try looks at the target as it is then.
        const DWORD attributes = GetFileAttributesW(to);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
          // A file whose only attribute was read-only comes to 0 here; FILE_ATTRIBUTE_NORMAL is
          // the value that stands for no attributes.
          const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
          SetFileAttributesW(to, cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
        }
        return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
      },
      waiting);
}

// Makes every missing folder of the path from the top down, the last one included. Failures are
// not reported, nor is a path that cannot be resolved or does not fit the buffer, so a caller that
// depends on the folder has to check for it afterwards.
void ForceFolders(const std::string& path) {
  wchar_t full[MAX_PATH * 2];
  const DWORD n = GetFullPathNameW(WideText(path).c_str(), MAX_PATH * 2, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 2) return;
  // Each prefix that ends before a separator is one folder of the chain;
  // the root ("C:\" or "\\server\share\") already exists or never will.
  for (size_t i = 1; i <= n; ++i) {
    // The end of the string counts as a separator. For C:\a\b the cuts fall at 4 and 6, which
    // makes C:\a and then C:\a\b.
    if (i < n && !IsSeparator(full[i])) continue;
    // The first test passes over a leading C: or the two backslashes of a share; the second
    // catches a drive further in, as in \\?\C:\.
    if (i <= 2 || full[i - 1] == L':') continue;
    const wchar_t cut = full[i];
    full[i] = L'\0';  // the prefix, for as long as it is asked about
    const DWORD attributes = GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(full, nullptr);
    full[i] = cut;
  }
}

// An empty folder gives the name alone; adding a separator would turn a relative name into one at
// the root of the drive.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + '\\' + name;
}

bool IsFolder(const std::string& path) {
  const DWORD attrs = Attributes(path);
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) {
  const DWORD attrs = Attributes(path);
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// The second test makes an existing folder a success, even one that another process made a moment
// ago; a file of that name still fails. Parents are not made here.
bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(WideText(path).c_str(), nullptr) || IsFolder(path);
}

std::optional<uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. A
  // high half of 1 with a low half of 0 gives 4294967296 bytes.
  return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

void RemoveFile(const std::string& path) { DeleteFileW(WideText(path).c_str()); }

// Gives the bytes available to the calling user, which a quota can hold below the free space of
// the volume.
std::optional<uint64_t> FreeSpace(const std::string& folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(WideText(folder).c_str(), &available, nullptr, nullptr))
    return std::nullopt;
  return available.QuadPart;
}

namespace {

// Volume and index: what names one file or folder, whatever path reaches it.
std::optional<std::pair<DWORD, uint64_t>> FileIdentity(const std::string& path) {
  // No access asked: no other opener's sharing refuses this one.
  const HANDLE h =
      CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return std::make_pair(info.dwVolumeSerialNumber,
                        (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
}

}  // namespace

// Two hard links to one file compare equal, and so do a link and its target, because opening
// follows the link. When a path cannot be opened the answer is false; the test of first keeps two
// missing files from comparing equal as two empty values.
bool SameFileObject(const std::string& a, const std::string& b) {
  const auto first = FileIdentity(a);
  return first && first == FileIdentity(b);
}

std::string FileContaining(const void* address) {
  HMODULE module = nullptr;
  // The flag leaves the module's reference count as it was, so there is nothing to release
  // afterwards.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return std::string();
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A result that fills the buffer means the path was cut short; the buffer is then doubled and
    // the call repeated, with 260, 520, 1040 characters and so on.
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);
  }
}

// Only reading is shared: while the reader lives, others cannot open the file for writing or
// delete it, and the open fails if a writer has it already.
std::unique_ptr<FileReader> FileReader::Open(const std::string& path) {
  const HANDLE h = CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size;
  if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &size)) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return nullptr;
  }
  return std::unique_ptr<FileReader>(
      new FileReader(reinterpret_cast<intptr_t>(h), static_cast<uint64_t>(size.QuadPart)));
}

FileReader::~FileReader() { CloseHandle(AsHandle(handle_)); }

// Returns fewer than n bytes only when the file ends first. A read error gives nullopt, even when
// earlier pieces had been read.
std::optional<size_t> FileReader::ReadAt(uint64_t offset, void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    // The position travels with each call, so no seek is needed beforehand. It is split into two
    // halves: offset 0x140000000 (5 GiB) becomes OffsetHigh 1 and Offset 0x40000000.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so a large request is read in pieces of at most 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    if (!::ReadFile(AsHandle(handle_), static_cast<char*>(buffer) + done, want, &got, &at)) {
      // A read that starts at or past the end fails with this code when an OVERLAPPED is given; it
      // is the end of the file, not an error.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool IsExistsError(unsigned long error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool IsNotEmptyError(unsigned long error) { return error == ERROR_DIR_NOT_EMPTY; }

// Success means that the name is gone, so a file that was missing from the start also gives 0.
// DeleteFileW refuses a read-only file, and for that case the attempt clears the attribute and
// deletes once more.
unsigned long RemoveFileWaiting(const std::string& path, const std::function<void()>& waiting) {
  const WideText wide(path);
  const unsigned long error = RetryWhileHeld(
      [&] {
        if (DeleteFileW(wide.c_str())) return true;
        const DWORD first = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        // Only a read-only file gets the second delete. For the rest the first error is put back,
        // because GetFileAttributesW may have replaced it and RetryWhileHeld decides by it.
        if (first != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
            !(attributes & FILE_ATTRIBUTE_READONLY) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
          SetLastError(first);
          return false;
        }
        const HANDLE h = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        FILE_BASIC_INFO info{};  // times of 0 are left as they are
        const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        // In this structure attributes of 0 mean no change, so a file that was read-only and
        // nothing else would stay read-only without FILE_ATTRIBUTE_NORMAL.
        info.FileAttributes = cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL;
        const bool removed = SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) &&
                             DeleteFileW(wide.c_str());
        // Saved before the calls below can replace it, so that RetryWhileHeld sees why the removal
        // failed.
        const DWORD last = GetLastError();
        // Hard links share one set of attributes, so the old ones are put back for the other names
        // of the file, and for this name if the delete failed.
        info.FileAttributes = attributes;
        SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info);
        CloseHandle(h);
        SetLastError(last);
        return removed;
      },
      waiting);
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

// Holds a handle to each folder from the given one down to the parent of the last part. They stay
// open as long as the PathBelow does.
struct PathBelow::Held {
  std::vector<HANDLE> folders;
  ~Held() {
    for (HANDLE h : folders) CloseHandle(h);
  }
};

// Defaulted here, after Held is complete, because destroying held_ needs the full type.
PathBelow::~PathBelow() = default;

namespace {

bool IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Whether the part just opened as itself is a reparse point: by its handle,
// and by its name too, which cannot change while the handle is held. Wine
// opens a Linux symbolic link's target even when asked for the link itself
// and shows a link to a folder only in the name's attributes.
bool IsReparsePoint(const std::string& path, DWORD handle_attributes) {
  if (handle_attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  const DWORD named = GetFileAttributesW(WideText(path).c_str());
  return named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

// Sets held only with kReached; otherwise it is empty and why gives the reason. kMissing speaks of
// the folders on the way: a missing last part is still kReached, so that a file can be moved to
// that place.
Reach PathBelow::Open(const std::string& folder, const std::string& relative,
                      std::unique_ptr<PathBelow>& held, std::string& why,
                      const std::function<void()>& waiting) {
  held.reset();
  if (!IsPlainRelative(relative)) {
    why = "\"" + relative + "\" is no path below " + folder;
    return Reach::kRefused;
  }
  std::unique_ptr<PathBelow> path(new PathBelow);
  path->held_ = std::make_unique<Held>();
  std::string at = folder;
  size_t start = 0;
  // The folder itself first, as given; then each folder below it, opened
  // as itself (a reparse point is not followed) and held without delete
  // sharing, so that it stays what was checked until the change is made.
  // The sharing counts only for an access to the data (a handle with the
  // attributes alone restricts nobody): listing and traversing are asked.
  constexpr DWORD kHoldingAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
  for (bool first = true;; first = false) {
    HANDLE h = INVALID_HANDLE_VALUE;
    const WideText wide(at);
    // The given folder may itself be a link and is followed; the parts below it are not.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (first ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const DWORD error = RetryWhileHeld(
        [&] {
          h = CreateFileW(wide.c_str(), kHoldingAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, flags, nullptr);
          return h != INVALID_HANDLE_VALUE;
        },
        waiting);
    if (error != ERROR_SUCCESS) {
      why = at + ": " + SystemText(error);
      return IsMissingError(error) ? Reach::kMissing : Reach::kFailed;
    }
    // Stored before the checks, so that each early return below closes it through Held's
    // destructor.
    path->held_->folders.push_back(h);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) {
      why = at + ": " + SystemText(GetLastError());
      return Reach::kFailed;
    }
    if (!first && IsReparsePoint(at, info.dwFileAttributes)) {
      why = at + " is a link (a reparse point)";
      return Reach::kRefused;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      why = at + " is no folder";
      return Reach::kMissing;
    }
    const size_t end = std::min(relative.find('/', start), relative.size());
    const std::string part = relative.substr(start, end - start);
    // at runs one part ahead of the handles. For a/b/c.txt the rounds open the folder, a and b,
    // and the loop ends with three handles and c.txt as last_.
    at = JoinPath(at, part);
    if (end == relative.size()) {
      path->last_ = part;
      break;
    }
    start = end + 1;
  }
  path->full_ = at;
  // The last part is looked at as itself, not held: what is made of it
  // (removed, renamed over) changes its name, never what a link reaches.
  const HANDLE h = CreateFileW(WideText(at).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A missing last part falls through to kReached; any other error means it could not be looked
    // at, and the walk fails.
    const DWORD error = GetLastError();
    if (!IsMissingError(error)) {
      why = at + ": " + SystemText(error);
      return Reach::kFailed;
    }
  } else {
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = GetFileInformationByHandle(h, &info);
    // Read at once, since CloseHandle may change it; it matters only when known is false.
    const DWORD error = GetLastError();
    const bool link = known && IsReparsePoint(at, info.dwFileAttributes);
    CloseHandle(h);
    if (!known) {
      why = at + ": " + SystemText(error);
      return Reach::kFailed;
    }
    if (link) {
      why = at + " is a link (a reparse point)";
      return Reach::kRefused;
    }
    path->exists_ = true;
    path->folder_ = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    path->links_ = info.nNumberOfLinks;
  }
  held = std::move(path);
  return Reach::kReached;
}

unsigned long PathBelow::RemoveFile(const std::function<void()>& waiting) {
  return RemoveFileWaiting(full_, waiting);
}

// A folder that still has something in it fails at once, as that error is not a held one;
// IsNotEmptyError recognizes it. A folder already gone counts as removed.
unsigned long PathBelow::RemoveEmptyFolder(const std::function<void()>& waiting) {
  const WideText wide(full_);
  const DWORD error = RetryWhileHeld([&] { return RemoveDirectoryW(wide.c_str()) != 0; }, waiting);
  return IsMissingError(error) ? 0 : error;
}

// Renames by full path. Both objects hold the folders on their way without delete sharing, which
// keeps those paths leading to the same place during the move.
unsigned long PathBelow::MoveHere(const PathBelow& from, const std::function<void()>& waiting) {
  return ReplaceFileWaiting(WideText(from.full_).c_str(), WideText(full_).c_str(), waiting);
}

// Returns 0 for a file that is gone, as there is nothing left to flush.
unsigned long PathBelow::FlushFile(const std::function<void()>& waiting) {
  const WideText wide(full_);
  HANDLE h = INVALID_HANDLE_VALUE;
  // FlushFileBuffers asks for a handle with write access.
  const DWORD error = RetryWhileHeld(
      [&] {
        h = CreateFileW(wide.c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        return h != INVALID_HANDLE_VALUE;
      },
      waiting);
  if (error != ERROR_SUCCESS) return IsMissingError(error) ? 0 : error;
  const DWORD flushed = FlushFileBuffers(h) ? ERROR_SUCCESS : GetLastError();
  CloseHandle(h);
  return flushed;
}

// CREATE_NEW fails if the name exists, so a returned file was made by this call. With no sharing,
// nobody else can open it until it is closed. error is written only on failure.
std::unique_ptr<NewFile> NewFile::CreateNew(const std::string& path, unsigned long& error) {
  const HANDLE h = CreateFileW(WideText(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(reinterpret_cast<intptr_t>(h)));
}

// Removes what has the name and then makes a new file, so other hard links to the old one keep
// their bytes.
std::unique_ptr<NewFile> NewFile::CreateWaiting(const std::string& path,
                                                const std::function<void()>& waiting,
                                                unsigned long& error) {
  const WideText wide(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  // Never CREATE_ALWAYS: that writes into the file object that is there.
  // A file removed while another program still has it open lingers until
  // it is closed, refusing the creation meanwhile: that is waited out too.
  error = RemoveFileWaiting(path, waiting);
  if (error != ERROR_SUCCESS) return nullptr;
  error = RetryWhileHeld(
      [&] {
        h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        return h != INVALID_HANDLE_VALUE;
      },
      waiting);
  if (error != ERROR_SUCCESS) return nullptr;
  return std::unique_ptr<NewFile>(new NewFile(reinterpret_cast<intptr_t>(h)));
}

NewFile::~NewFile() {
  // -1 marks a handle that Close has already given back; closing it again could hit a handle
  // opened since.
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

bool NewFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
    // A write that succeeds with 0 bytes counts as a failure, or the loop would never end.
    if (!::WriteFile(AsHandle(handle_), p, want, &wrote, nullptr) || wrote == 0) return false;
    p += wrote;
    n -= wrote;
  }
  return true;
}

bool NewFile::Flush() { return FlushFileBuffers(AsHandle(handle_)) != 0; }

// The DOS pair is local time while SetFileTime wants UTC, hence the two conversions. A pair that
// does not convert leaves the file's time as it is; creation and access times are not touched.
void NewFile::SetTime(uint16_t dos_date, uint16_t dos_time) {
  FILETIME local, utc;
  if (DosDateTimeToFileTime(dos_date, dos_time, &local) && LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(AsHandle(handle_), nullptr, nullptr, &utc);
}

// handle_ is reset even when closing fails, so the destructor does not try again. No other method
// may be called after this.
bool NewFile::Close() {
  const BOOL closed = CloseHandle(AsHandle(handle_));
  handle_ = -1;
  return closed != 0;
}

#else

namespace {

// rename replaces an existing target in one step and asks for rights on the folders, not on the
// file, so a read-only target needs no preparation.
unsigned long Rename(const std::string& from, const std::string& to, const std::function<void()>&) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// lstat looks at a link itself: one whose target is gone exists here, while IsFile and IsFolder,
// which follow it, both say no.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 || IsFolder(path);
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

std::optional<uint64_t> FreeSpace(const std::string& folder) {
  struct statvfs st;
  if (statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes open to ordinary users, without those reserved for
  // root: 1000 blocks of 4096 bytes give 4096000.
  return uint64_t{st.f_bavail} * st.f_frsize;
}

bool SameFileObject(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string FileContaining(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}

std::unique_ptr<FileReader> FileReader::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // A folder can be opened for reading on POSIX, so the type is checked too. fstat asks about the
  // open file, not about whatever the path names by then.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<FileReader>(new FileReader(fd, static_cast<uint64_t>(st.st_size)));
}

FileReader::~FileReader() { close(static_cast<int>(handle_)); }

std::optional<size_t> FileReader::ReadAt(uint64_t offset, void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(static_cast<int>(handle_), static_cast<char*>(buffer) + done,
                              n - done, static_cast<off_t>(offset + done));
    // A signal that arrives before any byte was read is no error; the same piece is asked for
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool IsExistsError(unsigned long error) { return error == EEXIST; }

// POSIX lets the removal of a folder that is not empty report either code.
bool IsNotEmptyError(unsigned long error) { return error == ENOTEMPTY || error == EEXIST; }

unsigned long RemoveFileWaiting(const std::string& path, const std::function<void()>&) {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

// One descriptor is enough, since the *at calls take a name relative to it: the folder stays the
// one that was checked even if its path is renamed.
struct PathBelow::Held {
  int fd = -1;  // the last part's folder
  ~Held() {
    if (fd >= 0) close(fd);
  }
};

PathBelow::~PathBelow() = default;

Reach PathBelow::Open(const std::string& folder, const std::string& relative,
                      std::unique_ptr<PathBelow>& held, std::string& why,
                      const std::function<void()>&) {
  held.reset();
  if (!IsPlainRelative(relative)) {
    why = "\"" + relative + "\" is no path below " + folder;
    return Reach::kRefused;
  }
  std::unique_ptr<PathBelow> path(new PathBelow);
  path->held_ = std::make_unique<Held>();
  // A reference into Held, so that whichever folder is open at an early return is closed by its
  // destructor.
  int& fd = path->held_->fd;
  fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = folder + ": " + std::strerror(errno);
    return errno == ENOENT || errno == ENOTDIR ? Reach::kMissing : Reach::kFailed;
  }
  std::string at = folder;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    const std::string part = relative.substr(start, end - start);
    at = JoinPath(at, part);
    if (end == relative.size()) {
      path->last_ = part;
      break;
    }
    start = end + 1;
    struct stat st;
    // Asked first because opening a link with both O_DIRECTORY and O_NOFOLLOW can fail with
    // ENOTDIR, which would be reported as kMissing instead of kRefused.
    if (fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      why = at + " is a link";
      return Reach::kRefused;
    }
    const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int error = errno;
      why = at + ": " + std::strerror(error);
      if (error == ELOOP) return Reach::kRefused;  // made a link since it was looked at
      return error == ENOENT || error == ENOTDIR ? Reach::kMissing : Reach::kFailed;
    }
    // The parent is closed only once the child is open. For a/b/c.txt the descriptor moves from
    // the folder to a and then b, and c.txt remains a name inside b.
    close(fd);
    fd = next;
  }
  path->full_ = at;
  struct stat st;
  if (fstatat(fd, path->last_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      why = at + " is a link";
      return Reach::kRefused;
    }
    path->exists_ = true;
    path->folder_ = S_ISDIR(st.st_mode);
    path->links_ = static_cast<uint32_t>(st.st_nlink);
  } else if (errno != ENOENT) {
    why = at + ": " + std::strerror(errno);
    return Reach::kFailed;
  }
  held = std::move(path);
  return Reach::kReached;
}

unsigned long PathBelow::RemoveFile(const std::function<void()>&) {
  if (unlinkat(held_->fd, last_.c_str(), 0) == 0 || errno == ENOENT) return 0;
  return errno;
}

unsigned long PathBelow::RemoveEmptyFolder(const std::function<void()>&) {
  if (unlinkat(held_->fd, last_.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
  return errno;
}

// Both names are resolved from the held folders, not from full_, so later changes to the paths
// above them do not matter.
unsigned long PathBelow::MoveHere(const PathBelow& from, const std::function<void()>&) {
  return renameat(from.held_->fd, from.last_.c_str(), held_->fd, last_.c_str()) == 0 ? 0 : errno;
}

unsigned long PathBelow::FlushFile(const std::function<void()>&) {
  // fsync needs no write access: a read-only file is flushed as well.
  const int file = openat(held_->fd, last_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return errno == ENOENT ? 0 : errno;
  const bool flushed = fsync(file) == 0;
  // Kept before close can change errno.
  const int error = errno;
  close(file);
  if (!flushed) return error;
  // Flushing the file does not promise that its name is on the disk; the folder holds that entry
  // and is flushed as well.
  return fsync(held_->fd) == 0 ? 0 : errno;
}

std::unique_ptr<NewFile> NewFile::CreateNew(const std::string& path, unsigned long& error) {
  // O_EXCL refuses any existing name, even a link that leads nowhere. The mode 0666 is narrowed by
  // the process's umask.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(fd));
}

std::unique_ptr<NewFile> NewFile::CreateWaiting(const std::string& path,
                                                const std::function<void()>& waiting,
                                                unsigned long& error) {
  // Never O_TRUNC: that writes into the file object that is there.
  error = RemoveFileWaiting(path, waiting);
  if (error != 0) return nullptr;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(fd));
}

NewFile::~NewFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

bool NewFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t wrote = write(static_cast<int>(handle_), p, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    p += wrote;
    n -= static_cast<size_t>(wrote);
  }
  return true;
}

bool NewFile::Flush() { return fsync(static_cast<int>(handle_)) == 0; }

// Unpacks the DOS bit fields, with years from 1980 (tm_year counts from 1900, hence 80) and
// seconds in steps of two. For example, date 0x5821 is 1 January 2024 and time 0x6C2F is 13:33:30.
void NewFile::SetTime(uint16_t dos_date, uint16_t dos_time) {
  std::tm tm{};
  tm.tm_year = 80 + (dos_date >> 9);
  tm.tm_mon = ((dos_date >> 5) & 0x0F) - 1;
  tm.tm_mday = dos_date & 0x1F;
  tm.tm_hour = dos_time >> 11;
  tm.tm_min = (dos_time >> 5) & 0x3F;
  tm.tm_sec = (dos_time & 0x1F) * 2;
  // Leaves it to mktime to find out whether summer time applied on that date.
  tm.tm_isdst = -1;
  // mktime would accept fields out of range and shift them: a date of 0 would become 30 November
  // 1979. Such dates leave the file's time alone.
  if (tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday >= 1) {
    const time_t t = mktime(&tm);
    if (t != static_cast<time_t>(-1)) {
      // UTIME_OMIT keeps the access time; only the modification time is set.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
      futimens(static_cast<int>(handle_), times);
    }
  }
}

bool NewFile::Close() {
  const int closed = close(static_cast<int>(handle_));
  handle_ = -1;
  return closed == 0;
}

#endif

// Accepts names joined by single slashes. a/b.txt passes, while /a, a//b and a/ each contain an
// empty part and fail. The rules are the same on both systems, so both give the same answer for a
// path.
bool IsPlainRelative(const std::string& relative) {
  if (relative.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view part(relative.data() + start, end - start);
    // Spaces are included because Windows drops dots and spaces at the end of a name, so a part
    // made of them alone does not name an entry of its own.
    if (part.find_first_not_of(". ") == std::string_view::npos) return false;  // "", ".", "..", "..."
    // A backslash would be a separator on Windows that this split at '/' does not see, and a colon
    // would bring in a drive or a file's named stream.
    for (const char c : part)
      if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    if (end == relative.size()) return true;
    start = end + 1;
  }
}

bool MoveOver(const std::string& from, const std::string& to, const std::function<void()>& waiting,
              std::string& reason) {
  const unsigned long error = Rename(from, to, waiting);
  if (error != 0) reason = SystemText(error);
  return error == 0;
}

// path keeps its old bytes until the rename, so a failure before it changes nothing there. Once
// the copy was created, each failure also removes beside. Both names must be on one volume, as the
// rename does not copy. A failed write is reported with error 0, having no system code to pass on.
BesideOutcome WriteBesideThenReplace(const std::string& path, const std::string& beside,
                                     BesideCopy how, const std::function<bool(NewFile&)>& write,
                                     const std::function<void()>& waiting) {
  unsigned long error = 0;
  std::unique_ptr<NewFile> copy;
  if (how == BesideCopy::kNew) {
    // Clears a leftover copy with a single try. If it cannot go, CreateNew finds the name taken
    // and the outcome is kCreate.
    RemoveFile(beside);
    copy = NewFile::CreateNew(beside, error);
  } else {
    copy = NewFile::CreateWaiting(beside, waiting, error);
  }
  if (!copy) return {BesideStep::kCreate, error};
  bool written = false;
  try {
    // Closing counts as part of writing, because some write errors show only then. Nothing is
    // flushed here: a caller that needs the bytes on the disk must call Flush inside write.
    written = write(*copy) && copy->Close();
  } catch (...) {
    // Closed before the removal, because on Windows a file open without sharing cannot be deleted.
    copy.reset();
    RemoveFile(beside);
    throw;
  }
  // Closes the file when write returned false and Close was not reached, so that the removal below
  // can work.
  copy.reset();
  if (!written) {
    RemoveFile(beside);
    return {BesideStep::kWrite, 0};
  }
  error = Rename(beside, path, waiting);
  if (error != 0) {
    RemoveFile(beside);
    return {BesideStep::kReplace, error};
  }
  return {};
}

// write reports failure by throwing, and its exception passes through after the copy is removed.
// Since the lambda returns true, kWrite can only mean here that closing failed.
void ReplaceWithNewCopy(const std::string& path, const std::string& beside,
                        const std::function<void(NewFile&)>& write) {
  const BesideOutcome outcome = WriteBesideThenReplace(
      path, beside, BesideCopy::kNew,
      [&](NewFile& file) {
        write(file);
        return true;
      },
      nullptr);
  switch (outcome.step) {
    case BesideStep::kDone:
      return;
    case BesideStep::kCreate:
      // Only a name already taken at beside is reported as such; other creation errors are
      // reported against path.
      if (IsExistsError(outcome.error)) throw SetupError("Cannot create " + beside);
      throw SetupError("Cannot write " + path);
    case BesideStep::kWrite:
      throw SetupError("Cannot write " + path);
    case BesideStep::kReplace:
      throw SetupError("Cannot replace " + path + ": " + SystemText(outcome.error));
  }
}

}  // namespace platform
