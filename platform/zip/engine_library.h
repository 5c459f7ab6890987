#pragma once
// The engine library DelZip179.dll, loaded by its full path for one
// extraction and released when this object goes.
#include <memory>
#include <string>

#include "platform/zip/engine_abi.h"
#include "platform/zip/extract_result.h"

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
