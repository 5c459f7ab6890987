// The whole client fed with arbitrary server bytes over a scripted
// connection: two fetches in a row, so cookies that the first answer set go
// out with the second request. Any input must end in a return or a
// SetupError, and every request must stay a well-formed head.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/http/connection.h"
#include "platform/http/http_client.h"
#include "platform/http/output_stream.h"

using platform::Connection;
using platform::HttpClient;
using platform::OutputStream;
using platform::SetupError;

namespace {

// The server's bytes, shared by the connections of one input, handed out
// in pieces whose size the first byte chose.
struct Script {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  size_t piece = 1;
};

// A request head is lines ended by CR LF, and nothing the server sent may
// add a line or end the head early.
void CheckRequest(std::string_view head) {
  if (head.size() < 4 || head.substr(head.size() - 4) != "\r\n\r\n") __builtin_trap();
  head.remove_suffix(2);
  for (size_t i = 0; i < head.size(); ++i) {
    const char c = head[i];
    if (c == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) __builtin_trap();
    if (c == '\n' && (i == 0 || head[i - 1] != '\r')) __builtin_trap();
    if (c == '\n' && i + 1 < head.size() && head[i + 1] == '\r') __builtin_trap();
  }
}

class ScriptedConnection : public Connection {
 public:
  explicit ScriptedConnection(Script& script) : script_(script) {}
  void SendAll(std::string_view data) override { CheckRequest(data); }
  size_t Receive(char* buffer, size_t capacity, int) override {
    size_t n = script_.size - script_.at;
    if (n > capacity) n = capacity;
    if (n > script_.piece) n = script_.piece;
    std::memcpy(buffer, script_.data + script_.at, n);
    script_.at += n;
    return n;
  }

 private:
  Script& script_;
};

// Keeps only the size, so huge announced lengths cost nothing.
class SizeOnly : public OutputStream {
 public:
  int64_t Position() const override { return position_; }
  void SetSize(int64_t size) override {
    if (size < 0) __builtin_trap();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Script script{data + 1, size - 1};
  script.piece = 1 + data[0] * 257u;
  HttpClient client;
  client.Connect = [&](const std::string&, int32_t, int, int, const std::function<void()>&) {
    return std::make_unique<ScriptedConnection>(script);
  };
  int32_t lastCount = 0;
  client.OnWorkBegin = [&](HttpClient&, int, int32_t max) {
    if (max < 0) __builtin_trap();
    lastCount = 0;
  };
  client.OnWork = [&](HttpClient&, int, int32_t count) {
    if (count < lastCount) __builtin_trap();
    lastCount = count;
  };
  for (const char* name : {"main.zip", "data.zip"}) {
    SizeOnly dest;
    try {
      client.Get(std::string("http://files.example/molvenar/") + name, dest);
    } catch (const SetupError&) {
    }
  }
  return 0;
}
