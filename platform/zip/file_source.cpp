/*
 * Opens an archive and serves byte ranges of it through ByteSource. Failure to open gives null,
 * while a failed read on an open source raises EngineError. The source owns the handle, and its
 * size is taken once at opening, so Size does not follow a file that grows later.
 */
#include "platform/zip/file_source.h"

#include <windows.h>

#include "engine/engine_error.h"
#include "platform/base/utf.h"
#include "platform/zip/engine_abi.h"

namespace {

class FileSource : public ByteSource {
 public:
  FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~FileSource() override { CloseHandle(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  uint64_t Size() const override { return size_; }

  // Moves the handle's one file position, so two threads must not read the same source at once. A
  // result below n means the file ended first.
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) Fail();
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
      const size_t left = n - done;
      // ReadFile counts in a DWORD, so 2.5 GiB is asked for as 1, 1 and 0.5 GiB.
      const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD got = 0;
      if (!ReadFile(file_, p + done, chunk, &got, nullptr)) Fail();
      if (got == 0) break;  // end of file
      done += got;
    }
    return done;
  }

 private:
  [[noreturn]] static void Fail() { throw EngineError(DZ_E_OPEN, "Cannot read the archive"); }

  HANDLE file_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
  if (path.empty()) return nullptr;
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<FileSource>(file, static_cast<uint64_t>(size.QuadPart));
}
