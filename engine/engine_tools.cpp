#include "engine/engine_tools.h"

#include "engine/engine_error.h"
#include "engine/entry_path.h"

namespace engine {

std::optional<std::vector<std::string>> WrittenPath(std::string_view name) {
  try {
    return EntryPathParts(name);
  } catch (const EngineError&) {
    return std::nullopt;
  }
}

std::string ScratchName(std::string_view fileName) {
  // The first name the engine tries that it would write (unpack_archive.cpp).
  for (int n = 0; n < 1000; ++n) {
    std::string name = TempName(fileName, n);
    if (name.empty()) break;
    if (name != fileName && IsSafeNamePart(name)) return name;
  }
  return {};
}

}  // namespace engine
