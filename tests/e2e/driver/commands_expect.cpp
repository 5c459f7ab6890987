// Lines that check what the wizard shows. Each waits (bounded) for its
// condition, so a check made while the wizard is still catching up passes
// once it has, and reports what it last saw when it never does.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/dialog_view.h"
#include "tests/e2e/driver/window_text.h"
#include "tests/e2e/driver/windows_path.h"
#include "tests/e2e/driver/wizard_state.h"

using platform::Format;
using platform::SetupError;

namespace {

Mismatch Compare(const std::string& what, const std::string& saw, const std::string& wanted) {
  if (saw == wanted) return std::nullopt;
  return what + " " + saw;
}

// A page is named as its window is (the layout's page names); a name the
// wizard has no page of is reported with the names it has.
void WaitForPage(Session& session, const std::string& wanted, DWORD limitMs) {
  session.WaitUntil(
      [&]() -> Mismatch {
        if (Mismatch unknown = UnknownPage(session, wanted)) return unknown;
        return Compare("page", ShownPage(session), wanted);
      },
      limitMs);
}

void Page(Session& session, const Args& args) {
  WaitForPage(session, args[0], session.TimeoutMs());
}

// For a long step: the limit is the line's own.
void WaitPage(Session& session, const Args& args) {
  const DWORD limitMs =
      args.size() == 2 ? static_cast<DWORD>(NumberArg(args[1])) * 1000 : session.TimeoutMs();
  WaitForPage(session, args[0], limitMs);
}

void Front(Session& session, const Args& args) {
  session.WaitUntil([&] { return Compare("in front:", FrontButton(session), args[0]); });
}

// A state of a window with its two words for messages.
struct StateProbe {
  const char* yes;
  const char* no;
  BOOL(WINAPI* probe)(HWND);
};

BOOL WINAPI Checked(HWND hwnd) { return Query(hwnd, BM_GETCHECK) == BST_CHECKED; }

constexpr StateProbe kVisible{"visible", "hidden", IsWindowVisible};
constexpr StateProbe kEnabled{"enabled", "disabled", IsWindowEnabled};
constexpr StateProbe kChecked{"checked", "unchecked", Checked};

template <const StateProbe& Probe, bool Expected>
void State(Session& session, const Args& args) {
  session.WaitUntil([&]() -> Mismatch {
    const bool now = Probe.probe(session.Control(args[0])) != FALSE;
    if (now == Expected) return std::nullopt;
    return args[0] + " is " + (now ? Probe.yes : Probe.no);
  });
}

void Text(Session& session, const Args& args) {
  session.WaitUntil(
      [&] { return Compare("text", Quote(TextOf(session.Control(args[0]))), Quote(args[1])); });
}

void Drive(Session& session, const Args& args) {
  session.WaitUntil([&] {
    const auto code =
        reinterpret_cast<ULONG_PTR>(GetPropW(session.Control("InstallDrive"), L"SetupDrive"));
    return Compare("drive", std::string(1, static_cast<char>(code)), args[0]);
  });
}

void Progress(Session& session, const Args& args) {
  session.WaitUntil([&] {
    return Compare("position", std::to_string(Query(session.Control("ProgressBar"), PBM_GETPOS)),
                   std::to_string(NumberArg(args[0])));
  });
}

// The maximum a download set: the size of the file it fetched.
void ProgressMaxSize(Session& session, const Args& args) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WindowsPath(args[0]).c_str(), GetFileExInfoStandard, &data))
    throw SetupError("cannot read the size of " + args[0]);
  const auto size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  session.WaitUntil([&] {
    return Compare("maximum",
                   std::to_string(Query(session.Control("ProgressBar"), PBM_GETRANGE, FALSE)),
                   std::to_string(size));
  });
}

void ProgressMax(Session& session, const Args& args) {
  session.WaitUntil([&] {
    return Compare("maximum",
                   std::to_string(Query(session.Control("ProgressBar"), PBM_GETRANGE, FALSE)),
                   std::to_string(NumberArg(args[0])));
  });
}

// The main window handles a message within limitMs, ten times in a row
// over a second or two: a window that waits for the network without passing
// its messages fails at once, and one that passes them only now and then
// fails soon. Not retried, unlike the other checks.
void Answering(Session& session, const Args& args) {
  const auto limitMs = static_cast<UINT>(NumberArg(args[0]));
  HWND window = session.Control("frmMain");
  DWORD slowest = 0;
  for (int i = 1; i <= 10; ++i) {
    DWORD_PTR result = 0;
    const DWORD start = GetTickCount();
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &result))
      throw SetupError(Format("no answer within %u ms (message %d of 10)", limitMs, i));
    const DWORD took = GetTickCount() - start;
    if (took > limitMs)
      throw SetupError(Format("answered after %lu ms (message %d of 10)", took, i));
    if (took > slowest) slowest = took;
    Sleep(100);
  }
  std::printf("wizard-driver: the slowest of 10 answers took %lu ms\n", slowest);
}

// Caption, message and (when given) the buttons of the topmost dialog.
void ExpectTopDialog(Session& session, const std::string& caption, const std::string& text,
                     const std::vector<std::string>* buttons) {
  session.WaitUntil([&]() -> Mismatch {
    const DialogView view = ReadDialog(TopDialog(session));
    bool same = view.caption == caption && view.text == text;
    if (buttons) {
      same = same && view.buttons.size() == buttons->size();
      for (size_t i = 0; same && i < buttons->size(); ++i)
        same = view.buttons[i].first == (*buttons)[i];
    }
    if (same) return std::nullopt;
    return Describe(view);
  });
}

void Dialog(Session& session, const Args& args) {
  ExpectTopDialog(session, args[0], args[1], nullptr);
}

void Buttons(Session& session, const Args& args) {
  session.WaitUntil([&]() -> Mismatch {
    const DialogView view = ReadDialog(TopDialog(session));
    std::string saw, wanted;
    for (const auto& button : view.buttons) saw += " " + Quote(button.first);
    for (const auto& text : args) wanted += " " + Quote(text);
    return Compare("buttons", saw, wanted);
  });
}

// The button of the topmost dialog that Enter presses.
void DefaultButton(Session& session, const Args& args) {
  session.WaitUntil([&]() -> Mismatch {
    const DialogView view = ReadDialog(TopDialog(session));
    std::string saw;
    for (const auto& [text, hwnd] : view.buttons)
      if ((GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) saw += Quote(text);
    return Compare("default button", saw.empty() ? "none" : saw, Quote(args[0]));
  });
}

// The error box: caption "Setup", the exact text, one button "OK".
void Error(Session& session, const Args& args) {
  const std::vector<std::string> ok = {"OK"};
  ExpectTopDialog(session, "Setup", args[0], &ok);
}

void NoDialog(Session& session, const Args&) {
  session.WaitUntil([&]() -> Mismatch {
    const std::vector<HWND> dialogs = session.Wizard().Dialogs();
    if (dialogs.empty()) return std::nullopt;
    return Describe(ReadDialog(dialogs.front()));
  });
}

void Exited(Session& session, const Args& args) {
  const DWORD start = GetTickCount();
  std::optional<DWORD> code;
  while (!(code = session.Wizard().ExitCode())) {
    if (GetTickCount() - start >= session.TimeoutMs()) {
      std::string saw = "Setup.exe is still running";
      for (HWND dialog : session.Wizard().Dialogs()) saw += "; " + Describe(ReadDialog(dialog));
      throw SetupError(saw);
    }
    Sleep(50);
  }
  session.ExpectEnded();
  if (args.size() == 1 && static_cast<long>(*code) != NumberArg(args[0]))
    throw SetupError(Format("exit code %lu", *code));
}

}  // namespace

const std::vector<Command> kExpectCommands = {
    {"expect page", 1, 1, "PAGE", Page},
    {"wait-page", 1, 2, "PAGE [SECONDS]", WaitPage},
    {"expect front", 1, 1, "btNEXT|btFINISH", Front},
    {"expect visible", 1, 1, "NAME", State<kVisible, true>},
    {"expect hidden", 1, 1, "NAME", State<kVisible, false>},
    {"expect enabled", 1, 1, "NAME", State<kEnabled, true>},
    {"expect disabled", 1, 1, "NAME", State<kEnabled, false>},
    {"expect checked", 1, 1, "NAME", State<kChecked, true>},
    {"expect unchecked", 1, 1, "NAME", State<kChecked, false>},
    {"expect text", 2, 2, "NAME TEXT", Text},
    {"expect drive", 1, 1, "LETTER", Drive},
    {"expect progress", 1, 1, "N", Progress},
    {"expect progress-max", 1, 1, "N", ProgressMax},
    {"expect progress-max-size", 1, 1, "FILE", ProgressMaxSize},
    {"expect default-button", 1, 1, "TEXT", DefaultButton},
    {"expect answering", 1, 1, "MILLISECONDS", Answering},
    {"expect dialog", 2, 2, "CAPTION TEXT", Dialog},
    {"expect buttons", 1, 8, "TEXT...", Buttons},
    {"expect error", 1, 1, "TEXT", Error},
    {"expect no-dialog", 0, 0, "", NoDialog},
    {"expect exited", 0, 1, "[CODE]", Exited},
};
