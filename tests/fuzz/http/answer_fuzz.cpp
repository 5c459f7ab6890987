// The answer reader fed with arbitrary server bytes: head, cookies,
// judgement and body, as a fetch handles them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/error.h"
#include "platform/http/http_message.h"
#include "platform/http/answer_reader.h"
#include "platform/http/body_reader.h"
#include "platform/http/cookie_store.h"
#include "platform/http/http_client.h"
#include "tests/fuzz/http/server_bytes.h"

using platform::AnswerHead;
using platform::AnswerReader;
using platform::AnswerSource;
using platform::CookieStore;
using platform::DiscardBody;
using platform::Judge;
using platform::kReadTimeoutMs;
using platform::ReceiveBody;
using platform::SetupError;
using platform::Verdict;
using platform::WorkObserver;

namespace {

// The answer reader's source: the input's bytes, piece by piece.
class FuzzSource : public AnswerSource {
 public:
  explicit FuzzSource(fuzz::ServerBytes& bytes) : bytes_(bytes) {}
  size_t Receive(char* buffer, size_t capacity, int) override {
    // The timeout is ignored, since the bytes are already in memory and nothing waits.
    return bytes_.Receive(buffer, capacity);
  }

 private:
  // Not owned: the bytes must outlive this source, and the read position is kept there.
  fuzz::ServerBytes& bytes_;
};

// Takes the progress calls that reading a body needs and drops them.
class Quiet : public WorkObserver {
 public:
  void WorkBegin(int32_t) override {}
  void Work(int32_t) override {}
  void WorkEnd() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ServerBytes reads the first byte unconditionally, so empty input must stop here.
  if (size == 0) return 0;
  // The first byte sets the largest piece: 0 gives 1 byte at a time, 255 gives 65536.
  fuzz::ServerBytes bytes(data, size);
  FuzzSource source(bytes);
  AnswerReader reader(source, kReadTimeoutMs);
  Quiet quiet;
  fuzz::SizeOnly dest;
  CookieStore cookies;
  // SetupError is an accepted outcome for bad bytes; another exception type escapes and ends the
  // run.
  try {
    const AnswerHead head = reader.ReadHead();
    for (const std::string& value : head.headers.FindAll("Set-Cookie"))
      cookies.Take(value, "files.example", "/molvenar/main.zip", 1700000000);
    // Same host and folder as above, but another file. The result is dropped; only building it is
    // exercised.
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
