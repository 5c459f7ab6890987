/*
 * Counts the files a batch has placed and, once the count reaches the limit read in the
 * constructor, makes BeforeFile throw or, on Windows, FilePlaced end the process. BeforeFile must
 * come ahead of each placement and FilePlaced after it, since only FilePlaced moves the count.
 * With no matching setting both let the batch run on.
 */
#include "engine/fault_point.h"

#include <cstdlib>
#include <string>

#include "engine/engine_error.h"
#include "platform/base/format.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace engine {

namespace {

#ifdef ENGINE_FAULT_POINTS
std::string FaultSetting() {
#ifdef _WIN32
  char value[64] = {};
  const DWORD n = GetEnvironmentVariableA("E2E_ENGINE_FAULT", value, sizeof value);
  // A value that does not fit makes the call return the size it needs, not a length, so it counts
  // as no setting.
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
#else
  const char* value = std::getenv("E2E_ENGINE_FAULT");
  return value ? value : "";
#endif
}

// N of "<prefix>N", or -1.
long CountAfter(const std::string& setting, const std::string& prefix) {
  if (setting.compare(0, prefix.size(), prefix) != 0) return -1;
  char* end = nullptr;
  const long n = std::strtol(setting.c_str() + prefix.size(), &end, 10);
  return end && *end == '\0' && n >= 0 ? n : -1;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Whether the setting's "@NAME", if any, names the archive at path.
bool ForArchive(std::string& setting, const std::string& path) {
  const size_t at = setting.find('@');
  if (at == std::string::npos) return true;
  const std::string name = Lower(setting.substr(at + 1));
  setting.erase(at);
  const size_t slash = path.find_last_of("\\/");
  return Lower(slash == std::string::npos ? path : path.substr(slash + 1)) == name;
}
#endif

}  // namespace

FaultPoint::FaultPoint([[maybe_unused]] const std::string& archivePath) {
#ifdef ENGINE_FAULT_POINTS
  std::string setting = FaultSetting();
  if (!ForArchive(setting, archivePath)) return;
  if ((after_ = CountAfter(setting, "fail-after=")) >= 0)
    kind_ = Kind::kFailAfter;
  else if ((after_ = CountAfter(setting, "end-after=")) >= 0)
    kind_ = Kind::kEndAfter;
#endif
}

void FaultPoint::BeforeFile(const std::string& target) {
  // A refused file leaves placed_ alone: with fail-after=1 the second file throws, and so does
  // each one after it.
  if (kind_ == Kind::kFailAfter && placed_ >= after_)
    throw EngineError(DZ_E_WRITE, platform::Format("Cannot write %s", target.c_str()));
}

void FaultPoint::FilePlaced() {
  ++placed_;
#ifdef _WIN32
  // No destructor runs here, unlike after a throw.
  if (kind_ == Kind::kEndAfter && placed_ >= after_) TerminateProcess(GetCurrentProcess(), 255);
#endif
}

}  // namespace engine
