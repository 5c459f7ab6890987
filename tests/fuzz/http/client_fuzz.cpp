// The whole client fed with arbitrary server bytes over a scripted
// connection: two fetches in a row, so cookies that the first answer set go
// out with the second request. Any input must end in a return or a
// SetupError, and every request must stay a well-formed head.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/http/connection.h"
#include "platform/http/http_client.h"
#include "tests/fuzz/http/server_bytes.h"

using platform::Connection;
using platform::HttpClient;
using platform::SetupError;

namespace {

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
  // The server's bytes are shared by the connections of one input.
  explicit ScriptedConnection(fuzz::ServerBytes& bytes) : bytes_(bytes) {}
  void SendAll(std::string_view data) override { CheckRequest(data); }
  size_t Receive(char* buffer, size_t capacity, int) override {
    return bytes_.Receive(buffer, capacity);
  }

 private:
  fuzz::ServerBytes& bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ServerBytes bytes(data, size);
  HttpClient client;
  client.Connect = [&](const std::string&, int32_t, int, int, const std::function<void()>&) {
    return std::make_unique<ScriptedConnection>(bytes);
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
    fuzz::SizeOnly dest;
    try {
      client.Get(std::string("http://files.example/molvenar/") + name, dest);
    } catch (const SetupError&) {
    }
  }
  return 0;
}
