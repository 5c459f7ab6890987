#pragma once
// The setup's error type, carrying the engine's error number (DZ_E_*) as
// well, because the engine reports both to the ZIP component.
#include <string>

#include "engine/engine_abi.h"
#include "platform/base/error.h"
#include "zipformat/format_error.h"

namespace engine {

class EngineError : public platform::SetupError {
 public:
  EngineError(int code, const std::string& message) : platform::SetupError(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The error number the engine reports for a fault in an archive's bytes.
inline int ErrorNumber(zipformat::Fault fault) {
  return fault == zipformat::Fault::kDamagedDirectory ? DZ_E_DIRECTORY : DZ_E_OPEN;
}

}  // namespace engine
