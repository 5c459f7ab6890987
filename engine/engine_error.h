#pragma once
// The setup's error type, carrying the engine's error number (DZ_E_*) as
// well, because the engine reports both to the ZIP component.
#include <string>

#include "platform/base/error.h"

class EngineError : public SetupError {
 public:
  EngineError(int code, const std::string& message) : SetupError(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};
