#pragma once
// Unpacking through the engine's own exports, exactly as the wizard's ZIP
// component drives them: stored folder names kept, existing files replaced.
#include <cstdint>
#include <functional>
#include <string>

namespace tools {

struct EngineUnpack {
  int32_t result = 0;  // entries written, or the engine's negative result
  int errors = 0;      // error reports of the engine

  bool Succeeded() const { return result >= 0 && errors == 0; }
};

// Unpacks `archive` into `folder`, which must exist (the engine never
// creates it). Each error the engine reports goes to `onError` as it comes.
EngineUnpack UnpackWithEngine(
    const std::string& archive, const std::string& folder, const std::string& password,
    const std::function<void(int error, const std::string& text)>& onError);

}  // namespace tools
