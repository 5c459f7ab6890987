#include "engine/file_system.h"

#include <algorithm>
#include <utility>

#include "engine/engine_error.h"
#include "platform/base/format.h"
#include "engine/engine_abi.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/base/held_files.h"
#include "platform/base/system_text.h"
#include "platform/base/utf.h"
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#endif

namespace {

[[noreturn]] void WriteFailed(const std::string& path) {
  throw engine::EngineError(DZ_E_WRITE, Format("Cannot write %s", path.c_str()));
}

}  // namespace

#ifdef _WIN32

namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + '\\' + name;
}

bool IsFolder(const std::string& path) {
  const DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Widen(path).c_str(), nullptr) || IsFolder(path);
}

bool MoveOver(const std::string& from, const std::string& to,
              const std::function<void()>& waiting, std::string& reason) {
  const DWORD error = ReplaceFileWaiting(Widen(from), Widen(to), waiting);
  if (error != ERROR_SUCCESS) reason = SystemText(error);
  return error == ERROR_SUCCESS;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

void RemoveFile(const std::string& path) { DeleteFileW(Widen(path).c_str()); }

std::string FileContaining(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return std::string();
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);
  }
}

std::optional<uint64_t> FreeSpace(const std::string& folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(Widen(folder).c_str(), &available, nullptr, nullptr))
    return std::nullopt;
  return available.QuadPart;
}

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path,
                                                  const std::string& shownAs) {
  const HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return nullptr;
    WriteFailed(shownAs);
  }
  return std::unique_ptr<OutputFile>(new OutputFile(reinterpret_cast<intptr_t>(h), shownAs));
}

OutputFile::~OutputFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

void OutputFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
    if (!WriteFile(AsHandle(handle_), p, want, &wrote, nullptr) || wrote == 0) WriteFailed(shown_as_);
    p += wrote;
    n -= wrote;
  }
}

void OutputFile::Close(uint16_t dos_date, uint16_t dos_time) {
  FILETIME local, utc;
  if (DosDateTimeToFileTime(dos_date, dos_time, &local) && LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(AsHandle(handle_), nullptr, nullptr, &utc);
  const BOOL closed = CloseHandle(AsHandle(handle_));
  handle_ = -1;
  if (!closed) WriteFailed(shown_as_);
}

#else

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 || IsFolder(path);
}

bool MoveOver(const std::string& from, const std::string& to, const std::function<void()>&,
              std::string& reason) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

std::string FileContaining(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}

std::optional<uint64_t> FreeSpace(const std::string& folder) {
  struct statvfs st;
  if (statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  return uint64_t{st.f_bavail} * st.f_frsize;
}

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path,
                                                  const std::string& shownAs) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return nullptr;
    WriteFailed(shownAs);
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd, shownAs));
}

OutputFile::~OutputFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

void OutputFile::Write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t wrote = write(static_cast<int>(handle_), p, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) WriteFailed(shown_as_);
    p += wrote;
    n -= static_cast<size_t>(wrote);
  }
}

void OutputFile::Close(uint16_t dos_date, uint16_t dos_time) {
  std::tm tm{};
  tm.tm_year = 80 + (dos_date >> 9);
  tm.tm_mon = ((dos_date >> 5) & 0x0F) - 1;
  tm.tm_mday = dos_date & 0x1F;
  tm.tm_hour = dos_time >> 11;
  tm.tm_min = (dos_time >> 5) & 0x3F;
  tm.tm_sec = (dos_time & 0x1F) * 2;
  tm.tm_isdst = -1;
  if (tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday >= 1) {
    const time_t t = mktime(&tm);
    if (t != static_cast<time_t>(-1)) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
      futimens(static_cast<int>(handle_), times);
    }
  }
  const int closed = close(static_cast<int>(handle_));
  handle_ = -1;
  if (closed != 0) WriteFailed(shown_as_);
}

#endif

OutputFile::OutputFile(intptr_t handle, std::string shownAs)
    : handle_(handle), shown_as_(std::move(shownAs)) {}

void WriteBesideThenReplace(const std::string& path, const std::string& temp,
                            const std::function<void(OutputFile&)>& write) {
  RemoveFile(temp);
  {
    auto out = OutputFile::CreateNew(temp, path);
    if (!out) throw SetupError("Cannot create " + temp);
    try {
      write(*out);
      out->Close(0, 0);
    } catch (...) {
      out.reset();
      RemoveFile(temp);
      throw;
    }
  }
  std::string reason;
  if (!MoveOver(temp, path, nullptr, reason)) {
    RemoveFile(temp);
    throw SetupError("Cannot replace " + path + ": " + reason);
  }
}
