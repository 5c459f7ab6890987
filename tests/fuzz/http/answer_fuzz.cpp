// The answer reader fed with arbitrary server bytes: head, cookies,
// judgement and body, as a fetch handles them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/error.h"
#include "platform/http/http_message.h"
#include "platform/http/answer_reader.h"
#include "platform/http/body_reader.h"
#include "platform/http/cookie_store.h"
#include "platform/http/http_client.h"

using platform::AnswerHead;
using platform::AnswerReader;
using platform::AnswerSource;
using platform::CookieStore;
using platform::DiscardBody;
using platform::Judge;
using platform::kReadTimeoutMs;
using platform::OutputStream;
using platform::ReceiveBody;
using platform::SetupError;
using platform::Verdict;
using platform::WorkObserver;

namespace {

// Hands out the input in pieces whose size the first byte chooses.
class FuzzSource : public AnswerSource {
 public:
  FuzzSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Receive(char* buffer, size_t capacity, int) override {
    size_t n = size_ - at_;
    if (n > capacity) n = capacity;
    if (n > piece_) n = piece_;
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return n;
  }
  void SetPiece(size_t piece) { piece_ = piece; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  size_t piece_ = 1;
};

class Quiet : public WorkObserver {
 public:
  void WorkBegin(int32_t) override {}
  void Work(int32_t) override {}
  void WorkEnd() override {}
};

// A destination that keeps only its size, so huge announced lengths cost
// nothing.
class SizeOnly : public OutputStream {
 public:
  int64_t Position() const override { return position_; }
  void SetSize(int64_t size) override { size_ = size; }
  size_t Write(const char*, size_t n) override {
    position_ += static_cast<int64_t>(n);
    if (position_ > size_) size_ = position_;
    return n;
  }

 private:
  int64_t position_ = 0, size_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzSource source(data + 1, size - 1);
  source.SetPiece(1 + data[0] * 257u);
  AnswerReader reader(source, kReadTimeoutMs);
  Quiet quiet;
  SizeOnly dest;
  CookieStore cookies;
  try {
    const AnswerHead head = reader.ReadHead();
    for (const std::string& value : head.headers.FindAll("Set-Cookie"))
      cookies.Take(value, "files.example", "/molvenar/main.zip", 1700000000);
    cookies.HeaderFor("files.example", "/molvenar/data.zip", 1700000000);
    switch (Judge(head)) {
      case Verdict::kStoreBody:
        ReceiveBody(reader, head.headers, dest, quiet);
        break;
      case Verdict::kNoBody:
        break;
      case Verdict::kReject:
        DiscardBody(reader, head.headers, quiet);
        break;
    }
  } catch (const SetupError&) {
  }
  return 0;
}
