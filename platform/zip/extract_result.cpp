/*
 * Keeps the outcome of an extraction as an error code, a message number and a text. Engine
 * messages, skipped entries and the component's own failures all write to this one state, and a
 * later failure replaces an earlier one. A skip changes the code alone, so ErrCode and ErrMessage
 * can then speak of different events. Clear must run before the object is used for another
 * extraction.
 */
#include "platform/zip/extract_result.h"

#include <algorithm>

#include "platform/base/format.h"

namespace platform {

namespace {

// The component's built-in English texts; Language asks for a table that
// the program does not carry, so these are the only ones.
const char* OwnText(OwnFailure failure) {
  switch (failure) {
    case OwnFailure::kNoZipFileName:
      return "Error - no zip file specified!";
    case OwnFailure::kZipNotOpened:
      return "Zip file could not be opened";
    case OwnFailure::kNotAZipArchive:
      return "This archive is not a valid Zip archive";
    case OwnFailure::kBaseDirMissing:
      return "Extract directory '%s' must exist";
    case OwnFailure::kBaseDirNotWritable:
      return "Cannot write to %s";
    case OwnFailure::kEngineLoadFailed:
      return "Failed to load %s";
    case OwnFailure::kEngineOldOrCorrupt:
      return "Unable to load %s - It is old or corrupt";
    case OwnFailure::kEngineCritical:
      return "critical DLL Error %s";
    case OwnFailure::kEngineUserCancelled:
      return "DLL Error - User Cancelled";
    case OwnFailure::kEngineAborting:
      return "DLL Error - Aborting";
    case OwnFailure::kEngineHandlerException:
      return "DLL Error - Exception in handler ";
    case OwnFailure::kEngineOutOfMemory:
      return "DLL Error - Not enough memory";
    case OwnFailure::kEngineInvalidStructure:
      return "DLL Error - Invalid structure";
  }
  // The switch names every enumerator, so only a value cast from some other number gets here.
  return "";
}

}  // namespace

void ExtractResult::Clear() {
  errCode_ = 0;
  messageNumber_ = 0;
  text_.clear();
}

void ExtractResult::EngineError(int32_t errorNumber, std::string_view text) {
  if (errorNumber == 0) return;  // informational
  errCode_ = errorNumber;
  // Error number 531 (0x213), for example, stays whole in the code and gives message number 0x13 =
  // 19.
  messageNumber_ = errorNumber & 0xFF;
  text_.assign(text);
  std::replace(text_.begin(), text_.end(), '/', '\\');
}

void ExtractResult::EngineSkip(int32_t reason) {
  // A reason of 0 leaves an earlier error code standing.
  if (reason != 0) errCode_ = reason;
}

void ExtractResult::Own(OwnFailure failure, std::string_view detail) {
  errCode_ = messageNumber_ = static_cast<int32_t>(failure);
  // Only the formats with %s take a detail; the others are used as they are.
  const std::string fmt = OwnText(failure);
  // The detail is a view that need not end in a null, so it is copied into a string before %s
  // reads it.
  text_ =
      fmt.find("%s") == std::string::npos ? fmt : Format(fmt.c_str(), std::string(detail).c_str());
}

void ExtractResult::EngineResult(int32_t negativeResult) {
  switch (negativeResult) {
    case -1:
      return Own(OwnFailure::kEngineUserCancelled);
    case -2:
      return Own(OwnFailure::kEngineAborting);
    case -3:
      return Own(OwnFailure::kEngineHandlerException);
    case -4:
      return Own(OwnFailure::kEngineOutOfMemory);
    case -5:
      return Own(OwnFailure::kEngineInvalidStructure);
    default:
      // The text takes %s, so the number is passed as text: -7 gives code 1100 and "critical DLL
      // Error -7".
      return Own(OwnFailure::kEngineCritical, std::to_string(negativeResult));
  }
}

std::string ExtractResult::ErrMessage() const {
  if (messageNumber_ == 0) return {};
  // This happens when the engine reported an error with an empty text; the caller still gets
  // something to show, such as "Resource missing for 19".
  if (text_.empty()) return "Resource missing for " + std::to_string(messageNumber_);
  return text_;
}

}  // namespace platform
