// The program entry of Setup.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/application.h"
#include "app/main_form.h"
#include "platform/i18n/translate.h"

namespace {

// A setup usually runs from a downloads folder, where a planted DLL would
// otherwise be loaded in place of a system one: load from System32 only.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RestrictDllSearch();
  // Probing an empty card reader or DVD drive must not raise the system's
  // "no disk" box: the failed call is answer enough.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  InitTranslation();

  // The shell link object needs a single-threaded apartment on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  SetApplicationTitle("Setup");
  {
    TfrmMain frmMain;
    SetMainWindow(frmMain.Handle());
    RunApplication([&frmMain](MSG& msg) { return frmMain.PreTranslateMessage(msg); });
    SetMainWindow(nullptr);
  }
  DestroyApplicationWindow();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
