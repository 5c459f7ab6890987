/*
 * Runs the wizard for one scenario and makes the commands wait for it. Start launches the program
 * and polls until frmMain is visible. Act and PostKey note the open dialogs, send their input and
 * let Settle decide when its effect is over; WaitUntil polls for a condition the caller gives.
 * Finish kills the wizard before it joins the sender, because a send may still be blocked in one
 * of the wizard's handlers.
 */
#include "tests/e2e/driver/session.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/dialog_view.h"
#include "tests/e2e/driver/windows_path.h"

using platform::Format;
using platform::Narrow;
using platform::SetupError;

namespace {

constexpr DWORD kPollMs = 50;

bool Contains(const std::vector<HWND>& windows, HWND hwnd) {
  return std::find(windows.begin(), windows.end(), hwnd) != windows.end();
}

}  // namespace

Session::Session(DriverOptions options) : options_(std::move(options)) {
  // Reads the member, as the parameter has already been moved from.
  UseSetup(options_.setup);
  // The loopback file server's port, which a scenario naming a proxy needs.
  if (const char* port = std::getenv("E2E_PORT")) variables_["E2E_PORT"] = port;
  // The user's folder, below which Wine's shell keeps the desktop.
  if (const char* profile = std::getenv("USERPROFILE"); profile && *profile)
    variables_["USERPROFILE"] = profile;
  // The sample archives the file server offers, to compare sizes with.
  if (const char* archives = std::getenv("E2E_ARCHIVES"); archives && *archives)
    variables_["E2E_ARCHIVES"] = Narrow(WindowsPath(archives));
}

Session::~Session() { Finish(); }

void Session::UseSetup(const std::wstring& exe) {
  launch_.exe = exe;
  variables_["SETUP_DIR"] = Narrow(FolderOf(exe));
}

void Session::StartWithoutWindow() {
  Finish();
  // Reset only after Finish, which still reads the flag for the previous run.
  endExpected_ = false;
  if (GetFileAttributesW(launch_.exe.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw SetupError("no program at " + Narrow(launch_.exe));
  wizard_.Launch(launch_);
}

void Session::Start() {
  StartWithoutWindow();
  std::string lastSeen;
  WaitUntil([&]() -> Mismatch {
    HWND main = wizard_.Find("frmMain");
    if (main && IsWindowVisible(main)) return std::nullopt;
    std::string saw = main ? "frmMain exists but is not visible" : "no window named frmMain";
    // Open dialogs go into the mismatch, so a box shown in place of the main window is described
    // in the error.
    for (HWND dialog : wizard_.Dialogs()) saw += "; " + Describe(ReadDialog(dialog));
    return saw;
  });
}

void Session::Finish() {
  if (!endExpected_) wizard_.Kill();
  sender_.Join();
}

HWND Session::Control(const std::string& name) const {
  if (!wizard_.Launched()) throw SetupError("the wizard has not been started");
  HWND hwnd = wizard_.Find(name);
  if (!hwnd) throw SetupError("no window named " + name);
  return hwnd;
}

void Session::Act(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Taken before the send, so that a dialog the handler opens at once still counts as new.
  const std::vector<HWND> before = wizard_.Dialogs();
  sender_.Send(hwnd, message, wparam, lparam);
  Settle(before);
}

void Session::PostKey(HWND hwnd, WPARAM key) {
  const std::vector<HWND> before = wizard_.Dialogs();
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  // The low word is the repeat count, 1, and the scan code starts at bit 16. Tab, with scan code
  // 0x0F, gives 0x000F0001 here and 0xC00F0001 on release, where the top two bits mark a key that
  // was down and goes up.
  PostMessageW(hwnd, WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageW(hwnd, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
  Settle(before);
}

void Session::Settle(const std::vector<HWND>& dialogsBefore) {
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps to 0.
  while (GetTickCount() - start < timeoutMs_) {
    if (wizard_.ExitCode()) return;
    const std::vector<HWND> now = wizard_.Dialogs();
    for (HWND dialog : now)
      if (!Contains(dialogsBefore, dialog)) return;
    // Settled once nothing sent is in flight and the dialogs that were open
    // (the one just answered) have gone.
    const bool answered = std::none_of(dialogsBefore.begin(), dialogsBefore.end(),
                                       [&](HWND d) { return Contains(now, d); });
    // With no dialogs open beforehand `answered` is true from the start, and the sender alone
    // decides.
    if (!sender_.Busy() && answered) return;
    Sleep(kPollMs);
  }
}

void Session::WaitUntil(const std::function<Mismatch()>& check, DWORD limitMs) {
  const DWORD start = GetTickCount();
  while (true) {
    Mismatch saw;
    try {
      saw = check();
    } catch (const SetupError& e) {
      // A check that throws, as Control does while a window is missing, counts as a mismatch and
      // is tried again.
      saw = e.what();
    }
    // Looked at before the exit code and the limit: a check that holds passes even if the wizard
    // has just ended, and a limit of 0 still allows one try.
    if (!saw) return;
    if (auto code = wizard_.ExitCode())
      throw SetupError(*saw + Format(" (Setup.exe has ended with exit code %lu)", *code));
    if (GetTickCount() - start >= limitMs)
      throw SetupError(*saw + Format(" (waited %lu s)", limitMs / 1000));
    Sleep(kPollMs);
  }
}
