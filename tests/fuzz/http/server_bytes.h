#pragma once
// What the two HTTP fuzz targets share: the server's bytes handed out in
// pieces whose size the input's first byte chooses, and a destination that
// keeps only its size, so huge announced lengths cost nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/http/output_stream.h"
#include "tests/fuzz/require.h"

namespace fuzz {

class ServerBytes {
 public:
  // `size` is at least 1: the first byte chooses the pieces, the rest is
  // what the server sends.
  ServerBytes(const uint8_t* data, size_t size)
      : data_(data + 1), size_(size - 1), piece_(1 + data[0] * 257u) {}

  // The next piece, at most `capacity` bytes; 0 once all were handed out.
  size_t Receive(char* buffer, size_t capacity) {
    size_t n = size_ - at_;
    if (n > capacity) n = capacity;
    if (n > piece_) n = piece_;
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t piece_;
  size_t at_ = 0;
};

class SizeOnly : public platform::OutputStream {
 public:
  int64_t Position() const override { return position_; }
  void SetSize(int64_t size) override {
    Require(size >= 0, "body", "a destination is never given a negative size");
    size_ = size;
  }
  size_t Write(const char*, size_t n) override {
    position_ += static_cast<int64_t>(n);
    if (position_ > size_) size_ = position_;
    return n;
  }

 private:
  int64_t position_ = 0, size_ = 0;
};

}  // namespace fuzz
