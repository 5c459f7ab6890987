#pragma once
// A download's destination file.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/http/output_stream.h"

namespace platform {

class FileStream : public OutputStream {
 public:
  // Creates the file anew (one that is there is removed first, never
  // written into: a step's journal may keep its bytes as another link to
  // it), for reading and writing and shared with no other opener. On Windows a program that
  // holds the file for a moment (a virus scanner) is waited out, `waiting`
  // running between the tries. Throws "Cannot create file ..." with the
  // system's reason.
  explicit FileStream(const std::string& pathUtf8, const std::function<void()>& waiting = nullptr);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t Position() const override { return position_; }
  // Growing takes the disk space at once where the file system allows, so
  // a full disk shows here rather than in the middle of the body.
  void SetSize(int64_t size) override;
  size_t Write(const char* data, size_t size) override;

  // Empties the file and writes again from its start, for a download that
  // has to begin anew. Throws "System Error. ..." when the system refuses.
  void Clear();

 private:
  std::intptr_t handle_;
  int64_t position_ = 0;
  int64_t size_ = 0;  // kept where the system cannot be asked cheaply
};

}  // namespace platform
