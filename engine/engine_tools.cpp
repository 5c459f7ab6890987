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

}  // namespace engine
