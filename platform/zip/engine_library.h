#pragma once
// The engine library DelZip179.dll: where the component finds it, and the
// library loaded by its full path for one extraction and released when this
// object goes.
#include <memory>
#include <string>

#include "engine/engine_abi.h"
#include "platform/zip/extract_result.h"

namespace platform {

constexpr char kEngineFileName[] = "DelZip179.dll";

// dllDirectory without its trailing backslash, joined to kEngineFileName with
// one backslash; a directory beginning with "." is taken relative to
// programFolder (which ends with a backslash). An empty dllDirectory gives
// the bare file name.
std::string EngineLibraryPath(const std::string& dllDirectory, const std::string& programFolder);

class EngineLibrary {
 public:
  // Loads the library from dllDirectory, checks its exports and version, and
  // gives null after recording "Failed to load %s" or "Unable to load %s -
  // It is old or corrupt". It is never looked for anywhere else: a library
  // of that name in the current or downloads folder is not ours.
  static std::unique_ptr<EngineLibrary> Load(const std::string& dllDirectory,
                                             ExtractResult& result);
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  int32_t UnzExec(const DZExecParams& params) const { return unzExec_(&params); }
  void Abort() const { abort_(); }

 private:
  using UnzExecFn = int32_t(DZ_API*)(const DZExecParams*);
  using AbortFn = void(DZ_API*)();
  EngineLibrary(void* module, UnzExecFn unzExec, AbortFn abort)
      : module_(module), unzExec_(unzExec), abort_(abort) {}

  void* module_;
  UnzExecFn unzExec_;
  AbortFn abort_;
};

}  // namespace platform
