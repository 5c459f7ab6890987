#pragma once
// What goes wrong reading an archive's bytes: the file cannot be read, or
// its central directory cannot be used. The engine reports each as its own
// error number; the ZIP component tells a damaged archive from a missing one.
#include <string>

#include "platform/base/error.h"

namespace zipformat {

enum class Fault {
  kUnreadable,        // the archive cannot be opened or read
  kDamagedDirectory,  // the end record or central directory is unusable
};

class FormatError : public platform::SetupError {
 public:
  FormatError(Fault fault, const std::string& message)
      : platform::SetupError(message), fault_(fault) {}
  Fault fault() const { return fault_; }

 private:
  Fault fault_;
};

}  // namespace zipformat
