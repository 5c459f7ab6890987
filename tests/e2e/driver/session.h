#pragma once
// The state one scenario run shares between its commands.
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "tests/e2e/driver/message_sender.h"
#include "tests/e2e/driver/wizard_process.h"

struct DriverOptions {
  std::wstring scenario;  // the scenario file
  std::wstring setup;     // the Setup.exe to start unless a line picks another
  std::wstring fixtures;  // folder of prepared Setup.exe copies (setup-fixture)
  std::wstring shots;     // folder for screenshots with a relative name
};

// A check that holds gives nothing; otherwise what the driver saw instead.
using Mismatch = std::optional<std::string>;

class Session {
 public:
  explicit Session(DriverOptions options);
  ~Session();

  const DriverOptions& Options() const { return options_; }
  LaunchOptions& Launch() { return launch_; }
  WizardProcess& Wizard() { return wizard_; }
  const WizardProcess& Wizard() const { return wizard_; }
  std::map<std::string, std::string>& Variables() { return variables_; }
  DWORD TimeoutMs() const { return timeoutMs_; }
  void SetTimeoutMs(DWORD limitMs) { timeoutMs_ = limitMs; }

  // Uses `exe` for the next start and names its folder ${SETUP_DIR}.
  void UseSetup(const std::wstring& exe);
  void Start();
  // Starts the wizard without waiting for a window: a run that shows none,
  // or only a box.
  void StartWithoutWindow();
  // Ends the wizard unless the scenario saw it end, and waits for the
  // driver's own sends to return.
  void Finish();

  // The window named `name`; throws when the wizard has none.
  HWND Control(const std::string& name) const;
  // Sends an action and waits until its handler has returned, a new dialog
  // has opened or the wizard has ended. A handler still running after the
  // timeout is not an error: a later wait-page watches it.
  void Act(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  // Sends an action and returns at once; HandlerRunning() tells when its
  // handler has returned.
  void Begin(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    sender_.Send(hwnd, message, wparam, lparam);
  }
  bool HandlerRunning() const { return sender_.Busy(); }
  // Posts keystrokes (they go through the target's message loop, as
  // IsDialogMessage needs) and waits as Act does.
  void PostKey(HWND hwnd, WPARAM key);
  // Polls `check` until it holds; throws with its last mismatch after
  // `limitMs`, or at once when the wizard ends while it is awaited.
  void WaitUntil(const std::function<Mismatch()>& check, DWORD limitMs);
  void WaitUntil(const std::function<Mismatch()>& check) { WaitUntil(check, timeoutMs_); }
  void ExpectEnded() { endExpected_ = true; }

 private:
  void Settle(const std::vector<HWND>& dialogsBefore);

  DriverOptions options_;
  LaunchOptions launch_;
  WizardProcess wizard_;
  MessageSender sender_;
  std::map<std::string, std::string> variables_;
  DWORD timeoutMs_ = 20000;
  bool endExpected_ = false;
};
