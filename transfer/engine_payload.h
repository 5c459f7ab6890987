#pragma once
// The engine library's bytes, carried inside Setup.exe and held in memory
// for the whole run, ready to be written out by DeployExtractionEngine.
#include <cstdint>
#include <utility>
#include <vector>

namespace transfer {

// The engine library is written under its name with this added, beside
// itself, and renamed over it once complete.
constexpr char kEngineCopySuffix[] = ".new";

// Name of the RCDATA resource that resources/engine_payload.rc makes.
constexpr wchar_t kEnginePayloadResource[] = L"ENGINE_PAYLOAD";

class EmbeddedData {
 public:
  explicit EmbeddedData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // The payload resource of the running program, unpacked; throws
  // SetupError when the program was built without it or it does not check.
  static EmbeddedData FromProgramResource();

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace transfer
