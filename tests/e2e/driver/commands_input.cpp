// Lines that act through the system's input queue, as a user's mouse and
// keyboard do, and the checks of where such input goes: the keyboard focus
// and the taskbar entry.
#include <windows.h>

#include <vector>

#include "platform/base/error.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/dialog_view.h"
#include "tests/e2e/driver/real_input.h"
#include "tests/e2e/driver/window_text.h"

using platform::SetupError;

namespace {

// Long enough for the wizard's thread to take the input from its queue;
// the checks that follow wait for their own conditions.
constexpr DWORD kInputSettleMs = 400;

// The name of the window, or of the control it is part of (the inner combo
// box of the drive list), or its class and text.
std::string NameOrHandle(HWND hwnd) {
  if (!hwnd) return "none";
  for (HWND w = hwnd; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
    const std::string name = SetupNameOf(w);
    if (!name.empty()) return name;
  }
  const std::string text = TextOf(hwnd);
  return ClassOf(hwnd) + (text.empty() ? "" : " " + Quote(text));
}

void Settle(Session& session) {
  Sleep(kInputSettleMs);
  try {
    Query(session.Control("frmMain"), WM_NULL);
  } catch (const SetupError&) {
    // A step at work, or the wizard has ended: the next check waits.
  }
}

// A click at the middle of the control as the screen shows it: whatever
// lies there on top, enabled or not, takes it, as it would a user's.
void MouseClick(Session& session, const Args& args, int clicks) {
  HWND hwnd = session.Control(args[0]);
  if (!IsWindowVisible(hwnd)) throw SetupError(args[0] + " is hidden");
  RECT r;
  GetWindowRect(hwnd, &r);
  SendEvents(MouseClicks({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, clicks));
  Settle(session);
}

void Click(Session& session, const Args& args) { MouseClick(session, args, 1); }
void DoubleClick(Session& session, const Args& args) { MouseClick(session, args, 2); }

HWND ForegroundOfWizard(const Session& session) {
  HWND foreground = GetForegroundWindow();
  DWORD pid = 0;
  GetWindowThreadProcessId(foreground, &pid);
  return pid == session.Wizard().Id() ? foreground : nullptr;
}

// Keys go to the window with the focus in the foreground, so the wizard
// (or its open dialog) must be there.
void Keys(Session& session, const Args& args) {
  if (!ForegroundOfWizard(session))
    throw SetupError("the wizard is not in the foreground; it is " +
                     NameOrHandle(GetForegroundWindow()));
  for (const std::string& key : args) {
    SendEvents(KeyStroke(key));
    Settle(session);
  }
}

// The window of the wizard that keystrokes reach: the focus of its thread,
// with the wizard in the foreground.
void Focus(Session& session, const Args& args) {
  session.WaitUntil([&]() -> Mismatch {
    HWND main = session.Control("frmMain");
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info))
      return std::string("no thread information");
    const std::string focus = NameOrHandle(info.hwndFocus);
    if (focus != args[0]) return "focus on " + focus;
    if (ForegroundOfWizard(session) != main)
      return "focus on " + focus + ", but the foreground window is " +
             NameOrHandle(GetForegroundWindow());
    return std::nullopt;
  });
}

// The windows the taskbar lists: visible top-level windows that are either
// marked as application windows or are neither owned nor tool windows.
std::vector<HWND> TaskbarEntries(const Session& session) {
  std::vector<HWND> entries;
  for (HWND top : session.Wizard().TopWindows()) {
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(top, GWL_EXSTYLE));
    if (!(GetWindowLongW(top, GWL_STYLE) & WS_VISIBLE)) continue;
    if ((exStyle & WS_EX_APPWINDOW) || (!GetWindow(top, GW_OWNER) && !(exStyle & WS_EX_TOOLWINDOW)))
      entries.push_back(top);
  }
  return entries;
}

void Taskbar(Session& session, const Args& args) {
  session.WaitUntil([&]() -> Mismatch {
    const std::vector<HWND> entries = TaskbarEntries(session);
    std::string saw;
    for (HWND entry : entries) saw += " " + Quote(TextOf(entry));
    if (entries.size() == 1 && saw == " " + Quote(args[0])) return std::nullopt;
    return "taskbar entries:" + (saw.empty() ? std::string(" none") : saw);
  });
}

// What a click on the taskbar entry sends its window: minimise or restore.
void TaskbarCommand(Session& session, const Args& args) {
  const std::vector<HWND> entries = TaskbarEntries(session);
  if (entries.size() != 1)
    throw SetupError(std::to_string(entries.size()) + " taskbar entries, not one");
  WPARAM command = 0;
  if (args[0] == "minimize")
    command = SC_MINIMIZE;
  else if (args[0] == "restore")
    command = SC_RESTORE;
  else
    throw SetupError("the command is minimize or restore");
  session.Act(entries.front(), WM_SYSCOMMAND, command, 0);
}

}  // namespace

const std::vector<Command> kInputCommands = {
    {"mouse-click", 1, 1, "NAME", Click},
    {"mouse-double-click", 1, 1, "NAME", DoubleClick},
    {"key", 1, 16, "KEY...", Keys},
    {"expect focus", 1, 1, "NAME|none", Focus},
    {"expect taskbar", 1, 1, "TEXT", Taskbar},
    {"taskbar-command", 1, 1, "minimize|restore", TaskbarCommand},
};
