#pragma once
// What one fetch talks over: the request goes out, the answer comes in.
// The client opens a TCP connection unless told otherwise (tests, fuzzing).
#include <string_view>

#include "platform/http/answer_reader.h"

class Connection : public ByteSource {
 public:
  virtual void SendAll(std::string_view data) = 0;
};
