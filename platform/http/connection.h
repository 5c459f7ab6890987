#pragma once
// What one fetch talks over: the request goes out, the answer comes in.
// The client opens a TCP connection unless told otherwise (tests, fuzzing).
#include <cstddef>
#include <string_view>

namespace platform {

// Where the answer comes from. Receive waits at most waitMs for bytes (0:
// it only looks whether some are there) and then throws the time-out
// SocketError; it returns 0 once the server has closed the connection and
// throws SetupError on any other failure.
class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  virtual size_t Receive(char* buffer, size_t capacity, int waitMs) = 0;
};

class Connection : public AnswerSource {
 public:
  virtual void SendAll(std::string_view data) = 0;
};

}  // namespace platform
