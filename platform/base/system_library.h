#pragma once
// Functions of system libraries that are not among the system's known DLLs.
// Imported statically, such a library is looked for in the program's own
// folder before any code runs, so a planted copy beside a downloaded
// Setup.exe would be loaded. These load it from the system folder only.
#include <windows.h>

namespace platform {

// The library from the system folder, loaded once and kept; null when it
// cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of such a library; null when the library or the function is
// missing.
template <typename Fn>
Fn SystemFunction(const wchar_t* library, const char* name) {
  const HMODULE module = LoadSystemLibrary(library);
  if (!module) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace platform
