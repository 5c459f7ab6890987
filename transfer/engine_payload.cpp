/*
 * Finds the packed engine library in the running program's resources and unpacks it into memory
 * the returned object owns, throwing SetupError when either fails.
 */
#include "transfer/engine_payload.h"

#include <windows.h>

#include "platform/base/error.h"
#include "platform/base/packed_bytes.h"

using platform::SetupError;

namespace transfer {

EmbeddedData EmbeddedData::FromProgramResource() {
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(program, kEnginePayloadResource, RT_RCDATA);
  // Each failed step hands null to the next, so one check covers finding, loading and locking.
  HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!bytes) throw SetupError("The program carries no extraction engine");
  std::optional<std::vector<uint8_t>> engine =
      platform::UnpackBytes(bytes, SizeofResource(program, found));
  if (!engine) throw SetupError("The extraction engine the program carries is damaged");
  return EmbeddedData(std::move(*engine));
}

}  // namespace transfer
