#pragma once
// What an extraction leaves for its caller to read: ErrCode, and the text
// and message number of the last failure that ErrMessage gives.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The failures the component finds itself. Each is both the ErrCode and the
// message number of its built-in English text, so a caller that only checks
// ErrCode sees them as failures. They lie above the engine's error numbers
// (which take 8 bits) so the two never meet.
enum class OwnFailure : int32_t {
  kNoZipFileName = 1001,           // "Error - no zip file specified!"
  kZipNotOpened = 1002,            // "Zip file could not be opened"
  kNotAZipArchive = 1003,          // "This archive is not a valid Zip archive"
  kBaseDirMissing = 1004,          // "Extract directory '%s' must exist"
  kBaseDirNotWritable = 1005,      // "Cannot write to %s"
  kEngineLoadFailed = 1006,        // "Failed to load %s"
  kEngineOldOrCorrupt = 1007,      // "Unable to load %s - It is old or corrupt"
  kEngineCritical = 1100,          // "critical DLL Error %d": any other negative result
  kEngineUserCancelled = 1101,     // result -1
  kEngineAborting = 1102,          // result -2
  kEngineHandlerException = 1103,  // result -3
  kEngineOutOfMemory = 1104,       // result -4
  kEngineInvalidStructure = 1105,  // result -5
};

class ExtractResult {
 public:
  // The start of an extraction: nothing failed yet.
  void Clear();

  // An engine message; one with error number 0 is informational and records
  // nothing. The text keeps the
  // engine's wording with "/" turned into "\"; the message number is the
  // error number's low eight bits.
  void EngineError(int32_t errorNumber, std::string_view text);
  // An entry the engine skipped: a nonzero reason sets ErrCode but brings no
  // text, so the text recorded before it stays.
  void EngineSkip(int32_t reason);
  // A failure the component found; detail fills the text's %s.
  void Own(OwnFailure failure, std::string_view detail = {});
  // A negative result of the engine's unpack call.
  void EngineResult(int32_t negativeResult);

  // Whether a failure with a message was recorded since Clear.
  bool MessageRecorded() const { return messageNumber_ != 0; }
  int32_t ErrCode() const { return errCode_; }
  std::string ErrMessage() const;

 private:
  int32_t errCode_ = 0;
  int32_t messageNumber_ = 0;
  std::string text_;
};

}  // namespace platform
