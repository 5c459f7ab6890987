#pragma once
// Where a fetch puts the body: a file, or nothing for a body that is
// thrown away.
#include <cstddef>
#include <cstdint>

namespace platform {

class OutputStream {
 public:
  virtual ~OutputStream() = default;

  virtual int64_t Position() const = 0;

  // Extends or cuts back the stream; the position stays where it was.
  // Throws SetupError ("System Error. ...") when the system refuses.
  virtual void SetSize(int64_t size) = 0;

  // Writes at the position and moves it on; returns the bytes written,
  // fewer than asked when the write failed.
  virtual size_t Write(const char* data, size_t size) = 0;
};

// Takes every byte and keeps none.
class NullStream : public OutputStream {
 public:
  int64_t Position() const override { return position_; }
  void SetSize(int64_t) override {}
  size_t Write(const char*, size_t size) override {
    position_ += static_cast<int64_t>(size);
    return size;
  }

 private:
  int64_t position_ = 0;
};

}  // namespace platform
