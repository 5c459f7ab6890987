// Lines that prepare a run (before `start`) and start it.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/dialog_view.h"
#include "tests/e2e/driver/window_text.h"
#include "tests/e2e/driver/windows_path.h"
#include "tests/e2e/driver/wizard_state.h"

using platform::Narrow;
using platform::SetupError;
using platform::Widen;

namespace {

void SetEnv(Session& session, const Args& args) {
  session.Launch().env[Widen(args[0])] = Widen(args[1]);
}

void SetFolder(Session& session, const Args& args) {
  session.Launch().folder = WindowsPath(args[0]);
}

// A Setup.exe copy that the build placed with its locale tree in
// <fixtures>\NAME\.
void UseFixture(Session& session, const Args& args) {
  const std::wstring exe = session.Options().fixtures + L"\\" + Widen(args[0]) + L"\\Setup.exe";
  if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw SetupError("no fixture at " + Narrow(exe));
  session.UseSetup(exe);
}

void CopySetupTo(Session& session, const Args& args) {
  const std::wstring folder = WindowsPath(args[0]);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder), error);
  const std::wstring copy = folder + L"\\Setup.exe";
  if (!CopyFileW(session.Launch().exe.c_str(), copy.c_str(), FALSE))
    throw SetupError("cannot copy Setup.exe to " + Narrow(folder) + ": " +
                     SystemMessage(GetLastError()));
  session.UseSetup(copy);
}

// The limit of every later wait that names none of its own.
void SetTimeout(Session& session, const Args& args) {
  session.SetTimeoutMs(static_cast<DWORD>(NumberArg(args[0])) * 1000);
}

void Start(Session& session, const Args&) { session.Start(); }

// Starts the wizard and presses Next, with every choice as it stands, until
// PAGE shows. Each Next must take the wizard on to a later page, not past
// PAGE, with no dialog open, and its handler must have returned before the
// next one is pressed: within SECONDS each (default: the timeout). The
// Next that shows PAGE is not waited for, since PAGE may be one shown only
// while a step runs (InstallMain).
void StartAt(Session& session, const Args& args) {
  const std::string& target = args[0];
  const DWORD limitMs =
      args.size() == 2 ? static_cast<DWORD>(NumberArg(args[1])) * 1000 : session.TimeoutMs();
  session.Start();
  if (Mismatch unknown = UnknownPage(session, target)) throw SetupError(*unknown);
  const std::vector<std::string> pages = PageNames(session);
  const auto indexOf = [&](const std::string& name) {
    return std::find(pages.begin(), pages.end(), name) - pages.begin();
  };
  const auto goal = indexOf(target);
  std::string shown;
  session.WaitUntil([&]() -> Mismatch {
    shown = ShownPage(session);
    if (indexOf(shown) <= goal) return std::nullopt;
    return "page " + shown + ", past " + target;
  });
  while (shown != target) {
    const std::string from = shown;
    HWND next = session.Control("btNEXT");
    if (!IsWindowVisible(next) || !IsWindowEnabled(next))
      throw SetupError("btNEXT is hidden or disabled on page " + from);
    session.Begin(next, BM_CLICK);
    session.WaitUntil(
        [&]() -> Mismatch {
          // Whether the handler still runs is read before the page: read
          // after it, a step that ends in between (and moves the wizard on)
          // would leave the page read stale, and Next would be pressed on
          // the page after it.
          const bool running = session.HandlerRunning();
          shown = ShownPage(session);
          std::string saw = "page " + shown + " after Next on " + from;
          const std::vector<HWND> dialogs = session.Wizard().Dialogs();
          if (!dialogs.empty()) return saw + "; " + Describe(ReadDialog(dialogs.front()));
          if (indexOf(shown) > goal) return saw + ", past " + target;
          if (shown == target) return std::nullopt;
          if (indexOf(shown) <= indexOf(from)) return saw;
          if (running) return saw + ", its step still running";
          return std::nullopt;
        },
        limitMs);
  }
}

void SetArguments(Session& session, const Args& args) {
  session.Launch().arguments = Widen(args[0]);
}

void LaunchOnly(Session& session, const Args&) { session.StartWithoutWindow(); }

// Top-level windows of the wizard that were shown while it ran: seen by a
// window event the moment one is shown, and by looking between the events.
struct ShownWindows {
  DWORD pid = 0;
  std::vector<std::string> seen;
};
ShownWindows g_shown;

// The caption as GetWindowTextW reads another process's window: without a
// message to a wizard that may be busy.
std::string DescribeWindow(HWND hwnd) {
  wchar_t caption[256] = L"";
  GetWindowTextW(hwnd, caption, 256);
  return "window of class \"" + ClassOf(hwnd) + "\" \"" + Narrow(caption) + "\"";
}

void CALLBACK OnShow(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_WINDOW || child != CHILDID_SELF || !hwnd) return;
  if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != 0 && pid == g_shown.pid) g_shown.seen.push_back(DescribeWindow(hwnd));
}

// Starts the wizard and watches it to its end: no top-level window of it
// may be visible at any moment. `expect exited CODE` then reads its code.
void RunUnseen(Session& session, const Args& args) {
  const DWORD limitMs =
      args.empty() ? session.TimeoutMs() : static_cast<DWORD>(NumberArg(args[0])) * 1000;
  g_shown = {};
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, OnShow,
                                             0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  if (!hook) throw SetupError("cannot watch the windows: " + SystemMessage(GetLastError()));
  session.StartWithoutWindow();
  g_shown.pid = session.Wizard().Id();
  const DWORD start = GetTickCount();
  bool ended = false;
  while (!ended && GetTickCount() - start < limitMs) {
    ended = session.Wizard().ExitCode().has_value();
    g_shown.pid = session.Wizard().Id();  // a start the loader failed is made again
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (HWND hwnd : session.Wizard().TopWindows())
      if (IsWindowVisible(hwnd)) g_shown.seen.push_back(DescribeWindow(hwnd));
    if (!g_shown.seen.empty()) break;
    Sleep(5);
  }
  UnhookWinEvent(hook);
  if (!g_shown.seen.empty()) throw SetupError("shown: " + g_shown.seen.front());
  if (!ended) throw SetupError("Setup.exe is still running");
}

}  // namespace

const std::vector<Command> kPrepareCommands = {
    {"env", 2, 2, "NAME VALUE", SetEnv},
    {"cwd", 1, 1, "FOLDER", SetFolder},
    {"setup-fixture", 1, 1, "NAME", UseFixture},
    {"copy-setup-to", 1, 1, "FOLDER", CopySetupTo},
    {"timeout", 1, 1, "SECONDS", SetTimeout},
    {"start", 0, 0, "", Start},
    {"start-at", 1, 2, "PAGE [SECONDS]", StartAt},
    {"args", 1, 1, "TEXT", SetArguments},
    {"launch", 0, 0, "", LaunchOnly},
    {"run-unseen", 0, 1, "[SECONDS]", RunUnseen},
};
