/*
 * Builds the engine's path from a folder setting: with program folder C:\App\, ".\dll\" becomes
 * C:\App\.\dll\DelZip179.dll.
 */
#include "platform/zip/engine_path.h"

std::string EngineLibraryPath(const std::string& dllDirectory, const std::string& programFolder) {
  std::string dir = dllDirectory;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  if (dir.empty()) return kEngineFileName;
  if (dir.front() == '.') dir = programFolder + dir;
  return dir + '\\' + kEngineFileName;
}
