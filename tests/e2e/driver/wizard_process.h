#pragma once
// The Setup.exe under test: its process and the windows it owns, found by
// the "SetupName" property every window of the layout carries.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
  std::wstring exe;                          // full Windows path
  std::wstring folder;                       // working folder; empty: the driver's
  std::map<std::wstring, std::wstring> env;  // added to or replacing the driver's
  std::wstring arguments;                    // after the program's name, as given
};

class WizardProcess {
 public:
  WizardProcess() = default;
  WizardProcess(const WizardProcess&) = delete;
  WizardProcess& operator=(const WizardProcess&) = delete;
  ~WizardProcess();

  void Launch(const LaunchOptions& options);
  bool Launched() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  // Exit code once the process has ended, nothing while it runs. A start
  // the loader failed, before any of the program ran, is made once more.
  std::optional<DWORD> ExitCode();
  void Kill();

  // Top-level windows of the process, top of the z-order first.
  std::vector<HWND> TopWindows() const;
  // The visible standard dialogs (class "#32770") of the process, topmost first.
  std::vector<HWND> Dialogs() const;
  // The window whose "SetupName" is `name`, or nullptr.
  HWND Find(const std::string& name) const;

 private:
  void Create();

  LaunchOptions options_;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  int restarts_ = 0;
};

// The name a window carries in its "SetupName" property; empty without one.
std::string SetupNameOf(HWND hwnd);
