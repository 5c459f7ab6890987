#include "platform/zip/engine_library.h"

#include <windows.h>

#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "platform/zip/extraction_folder.h"

namespace platform {

namespace {

std::string ProgramFolder() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) break;
    buf.resize(buf.size() * 2);
  }
  std::wstring path(buf.data());
  return Narrow(path.substr(0, path.find_last_of(L"\\/") + 1));
}

// The system shows none of its boxes (missing dependency, bad image) while
// the library loads; the caller's mode comes back afterwards.
// `error` gets the reason of a failed load.
HMODULE LoadQuietly(const std::wstring& path, DWORD& error) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  error = GetLastError();
  SetErrorMode(previous);
  return module;
}

// Looks the exports up in their fixed order, each only once the one before
// it was found; null when one is missing.
FARPROC Export(HMODULE module, const char* name, bool& allFound) {
  if (!allFound) return nullptr;
  FARPROC fn = GetProcAddress(module, name);
  allFound = fn != nullptr;
  return fn;
}

template <typename Fn>
Fn As(FARPROC fn) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(fn));
}

}  // namespace

std::string EngineLibraryPath(const std::string& dllDirectory, const std::string& programFolder) {
  std::string dir = dllDirectory;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  if (dir.empty()) return kEngineFileName;
  if (dir.front() == '.') dir = programFolder + dir;
  return dir + '\\' + kEngineFileName;
}

std::unique_ptr<EngineLibrary> EngineLibrary::Load(const std::string& dllDirectory,
                                                   ExtractResult& result) {
  const std::string tried = EngineLibraryPath(dllDirectory, ProgramFolder());
  if (tried == kEngineFileName) {
    // No folder to look in: searching the system's path would take any
    // library of that name, so the bare name is refused.
    result.Own(OwnFailure::kEngineLoadFailed, tried);
    return nullptr;
  }
  const std::wstring path = FullPath(Widen(tried));
  DWORD error = ERROR_SUCCESS;
  HMODULE module = LoadQuietly(path, error);
  if (!module) {
    // The reason (missing file, not a library, wrong width) follows the path.
    result.Own(OwnFailure::kEngineLoadFailed, WithSystemText(Narrow(path), error));
    return nullptr;
  }

  bool found = true;
  const auto unzExec = As<UnzExecFn>(Export(module, "DZ_UnzExec", found));
  Export(module, "DZ_ZipExec", found);
  const auto version = As<int32_t(DZ_API*)()>(Export(module, "DZ_Version", found));
  Export(module, "DZ_PrivVersion", found);
  const auto abort = As<AbortFn>(Export(module, "DZ_Abort", found));
  const auto libraryPath = As<const char*(DZ_API*)()>(Export(module, "DZ_Path", found));

  std::string name = Narrow(path);
  bool usable = false;
  if (found) {
    const int32_t v = version();
    if (const char* own = libraryPath()) name = own;
    usable = v >= 179 && v <= 300;
  }
  if (!usable) {
    FreeLibrary(module);
    result.Own(OwnFailure::kEngineOldOrCorrupt, name);
    return nullptr;
  }
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(module, unzExec, abort));
}

EngineLibrary::~EngineLibrary() { FreeLibrary(static_cast<HMODULE>(module_)); }

}  // namespace platform
