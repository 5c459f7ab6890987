#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/files.h"
#include "platform/http/file_stream.h"
#include "platform/http/http_errors.h"

namespace platform {

namespace {

struct SystemErrorMapping {
  int error;
  int windowsCode;
  const char* text;
};

// The user reads the same number and text as on Windows where there is one.
constexpr SystemErrorMapping kErrnoToWindows[] = {
    {ENOSPC, 112, "There is not enough space on the disk."},
    {EDQUOT, 1295, "The requested file operation failed because the storage quota was exceeded."},
    {EFBIG, 223, "The file size exceeds the limit allowed and cannot be saved."},
    {EACCES, 5, "Access is denied."},
    {EIO, 1117, "The request could not be performed because of an I/O device error."},
};

SetupError SystemErrorFromErrno(int error) {
  for (const auto& m : kErrnoToWindows)
    if (m.error == error) return SystemError(m.windowsCode, m.text);
  return SystemError(error, std::strerror(error));
}

}  // namespace

// Nothing holds a file here the way a scanner does on Windows. A file
// that is there is removed and a new one made, as on Windows.
FileStream::FileStream(const std::string& pathUtf8, const std::function<void()>& waiting) {
  if (platform::RemoveFileWaiting(pathUtf8, waiting) != 0) throw CannotCreateFile(pathUtf8);
  const int fd = open(pathUtf8.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw CannotCreateFile(pathUtf8);
  handle_ = fd;
}

FileStream::~FileStream() { close(static_cast<int>(handle_)); }

void FileStream::SetSize(int64_t size) {
  const int fd = static_cast<int>(handle_);
  if (size > size_) {
    const int error = posix_fallocate(fd, 0, size);
    if (error != 0) throw SystemErrorFromErrno(error);
  } else if (size < size_ && ftruncate(fd, size) != 0) {
    throw SystemErrorFromErrno(errno);
  }
  size_ = size;
}

void FileStream::Clear() {
  const int fd = static_cast<int>(handle_);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) throw SystemErrorFromErrno(errno);
  position_ = 0;
  size_ = 0;
}

size_t FileStream::Write(const char* data, size_t size) {
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(static_cast<int>(handle_), data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  position_ += static_cast<int64_t>(written);
  if (position_ > size_) size_ = position_;
  return written;
}

}  // namespace platform
