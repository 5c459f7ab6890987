#include <windows.h>

#include "platform/base/files.h"
#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "platform/http/file_stream.h"
#include "platform/http/http_errors.h"

namespace platform {

namespace {

SetupError LastSystemError() {
  const DWORD code = GetLastError();
  return SystemError(static_cast<int>(code), SystemText(code));
}

HANDLE Handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

FileStream::FileStream(const std::string& pathUtf8, const std::function<void()>& waiting) {
  const std::wstring path = Widen(pathUtf8);
  HANDLE h = INVALID_HANDLE_VALUE;
  // A file that is there is removed and a new one made: CREATE_ALWAYS
  // would write into the file object a step's journal keeps as the old
  // copy.
  DWORD error = platform::RemoveFileWaiting(pathUtf8, waiting);
  if (error == ERROR_SUCCESS)
    error = platform::RetryWhileHeld(
        [&] {
          h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
          return h != INVALID_HANDLE_VALUE;
        },
        waiting);
  if (error != ERROR_SUCCESS)
    throw SetupError(WithSystemText(CannotCreateFile(pathUtf8).what(), error));
  handle_ = reinterpret_cast<std::intptr_t>(h);
}

FileStream::~FileStream() { CloseHandle(Handle(handle_)); }

// NTFS and FAT give a file its clusters when its end moves, so a full disk
// shows here; Wine on a Linux file system leaves a hole, and a full disk
// then shows at a later write.
void FileStream::SetSize(int64_t size) {
  const HANDLE h = Handle(handle_);
  LARGE_INTEGER at;
  at.QuadPart = size;
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) throw LastSystemError();
  at.QuadPart = position_;
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) throw LastSystemError();
}

void FileStream::Clear() {
  position_ = 0;
  SetSize(0);
}

size_t FileStream::Write(const char* data, size_t size) {
  DWORD written = 0;
  if (!WriteFile(Handle(handle_), data, static_cast<DWORD>(size), &written, nullptr)) written = 0;
  position_ += written;
  return written;
}

}  // namespace platform
