#include "zipformat/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/base/format.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/base/utf.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zipformat {

void ReadExactAt(ByteSource& source, uint64_t offset, void* buffer, size_t n, Fault fault,
                 const char* what) {
  if (source.ReadAt(offset, buffer, n) != n) throw FormatError(fault, what);
}

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (offset >= bytes_.size()) return 0;
  const size_t count = std::min<uint64_t>(n, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

#ifdef _WIN32

namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

InputFile::InputFile(const std::string& path) {
  const HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size;
  if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &size)) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    throw FormatError(Fault::kUnreadable, Format("Cannot open %s", path.c_str()));
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  size_ = static_cast<uint64_t>(size.QuadPart);
}

InputFile::~InputFile() { CloseHandle(AsHandle(handle_)); }

size_t InputFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    if (!ReadFile(AsHandle(handle_), static_cast<char*>(buffer) + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      throw FormatError(Fault::kUnreadable, "Cannot read the archive");
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

#else

InputFile::InputFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    throw FormatError(Fault::kUnreadable, Format("Cannot open %s", path.c_str()));
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  handle_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
}

InputFile::~InputFile() { close(static_cast<int>(handle_)); }

size_t InputFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(static_cast<int>(handle_), static_cast<char*>(buffer) + done,
                              n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FormatError(Fault::kUnreadable, "Cannot read the archive");
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

#endif

}  // namespace zipformat
