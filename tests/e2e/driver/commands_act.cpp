// Lines that act on the wizard as the user would.
#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/dialog_view.h"
#include "tests/e2e/driver/screenshot.h"
#include "tests/e2e/driver/window_text.h"
#include "tests/e2e/driver/windows_path.h"
#include "tests/e2e/driver/wizard_state.h"

using platform::Narrow;
using platform::SetupError;
using platform::Widen;

namespace {

// Only what the user could reach can be clicked; a button covered by its
// twin still can (it takes the keyboard focus).
void Click(Session& session, const Args& args) {
  HWND hwnd = session.Control(args[0]);
  if (!IsWindowVisible(hwnd)) throw SetupError(args[0] + " is hidden");
  if (!IsWindowEnabled(hwnd)) throw SetupError(args[0] + " is disabled");
  session.Act(hwnd, BM_CLICK);
}

void MoveCaret(HWND edit, LRESULT position) { Query(edit, EM_SETSEL, position, position); }

void SetText(Session& session, const Args& args) {
  HWND hwnd = session.Control(args[0]);
  const std::wstring text = Widen(args[1]);
  Query(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  HWND edit = EditOf(hwnd);
  MoveCaret(edit, Query(edit, WM_GETTEXTLENGTH));
}

// Keystrokes at the caret, one WM_CHAR each, as typing delivers them.
void Type(Session& session, const Args& args) {
  HWND edit = EditOf(session.Control(args[0]));
  for (wchar_t c : Widen(args[1])) Query(edit, WM_CHAR, c, 1);
}

void Caret(Session& session, const Args& args) {
  MoveCaret(EditOf(session.Control(args[0])), NumberArg(args[1]));
}

void PutOnClipboard(const std::wstring& text) {
  for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
    if (attempt == 50) throw SetupError("cannot open the clipboard");
    Sleep(20);
  }
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(memory), text.c_str(), bytes);
  GlobalUnlock(memory);
  const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!placed) GlobalFree(memory);
  CloseClipboard();
  if (!placed) throw SetupError("cannot place text on the clipboard");
}

void Paste(Session& session, const Args& args) {
  HWND edit = EditOf(session.Control(args[0]));
  PutOnClipboard(Widen(args[1]));
  Query(edit, WM_PASTE);
}

void Check(Session& session, const Args& args) {
  HWND hwnd = session.Control(args[0]);
  if (Query(hwnd, BM_GETCHECK) != BST_CHECKED) session.Act(hwnd, BM_CLICK);
  session.WaitUntil([&]() -> Mismatch {
    if (Query(hwnd, BM_GETCHECK) == BST_CHECKED) return std::nullopt;
    return args[0] + " is not checked";
  });
}

// A user choice in the drop-down list: the selection, then the
// notification the list sends its owner. A ComboBoxEx takes it through its
// inner combo box, which passes it on as it does for a real choice.
void ChooseEntry(Session& session, HWND combo, LRESULT index) {
  Query(combo, CB_SETCURSEL, index);
  const auto id = static_cast<WPARAM>(GetDlgCtrlID(combo));
  session.Act(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
              reinterpret_cast<LPARAM>(combo));
}

std::string EntryText(HWND combo, LRESULT index) {
  const LRESULT length = Query(combo, CB_GETLBTEXTLEN, index);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  if (Query(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data())) <= 0) return {};
  text.resize(static_cast<size_t>(length));
  return Narrow(text);
}

char DriveShown(HWND drives) {
  return static_cast<char>(reinterpret_cast<ULONG_PTR>(GetPropW(drives, L"SetupDrive")));
}

// Picks the entry whose text names the drive, "(D:)"; when the entries
// keep their texts from other processes, tries the entries in turn and
// reads the letter the control keeps.
void SelectDrive(Session& session, const Args& args) {
  const char letter = static_cast<char>(toupper(static_cast<unsigned char>(args[0].at(0))));
  HWND drives = session.Control("InstallDrive");
  HWND combo = drives;
  if (ClassOf(drives) == "ComboBoxEx32")
    combo = reinterpret_cast<HWND>(Query(drives, CBEM_GETCOMBOCONTROL));
  const LRESULT count = Query(combo, CB_GETCOUNT);
  const std::string wanted = std::string("(") + letter + ":)";
  std::string entries;
  for (LRESULT i = 0; i < count; ++i) {
    const std::string text = EntryText(combo, i);
    entries += " " + Quote(text);
    if (text.find(wanted) == std::string::npos) continue;
    ChooseEntry(session, combo, i);
    return;
  }
  for (LRESULT i = 0; i < count && DriveShown(drives) != letter; ++i)
    ChooseEntry(session, combo, i);
  if (DriveShown(drives) != letter)
    throw SetupError("no entry for drive " + std::string(1, letter) + "; entries:" + entries);
}

void CloseBox(Session& session, const Args&) {
  session.Act(session.Control("frmMain"), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The window in the dialog that has the keyboard focus, where a keystroke
// arrives; the dialog itself when the focus lies elsewhere.
HWND FocusIn(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus &&
      (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus)))
    return info.hwndFocus;
  return dialog;
}

// esc / enter: the keys; close: the close box; else the button with that text.
void Answer(Session& session, const Args& args) {
  HWND dialog = nullptr;
  session.WaitUntil([&]() -> Mismatch {
    dialog = TopDialog(session);
    return std::nullopt;
  });
  const DialogView view = ReadDialog(dialog);
  const std::string& how = args[0];
  if (how == "esc" || how == "enter") {
    session.PostKey(FocusIn(dialog), how == "esc" ? VK_ESCAPE : VK_RETURN);
  } else if (how == "close") {
    session.Act(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    HWND button = nullptr;
    for (const auto& [text, hwnd] : view.buttons)
      if (text == how) button = hwnd;
    if (!button) throw SetupError("no button " + Quote(how) + " in " + Describe(view));
    session.Act(button, BM_CLICK);
  }
  session.WaitUntil([&]() -> Mismatch {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return std::nullopt;
    return "still open after the answer: " + Describe(view);
  });
}

// The screen, or with "window" only the wizard's window frame; a relative
// file name goes to the --shots folder.
void Screenshot(Session& session, const Args& args) {
  std::filesystem::path file(WindowsPath(args[0]));
  if (std::filesystem::path(Widen(args[0])).is_relative())
    file = std::filesystem::path(session.Options().shots) / Widen(args[0]);
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  RECT area = ScreenArea();
  if (args.size() == 2) {
    if (args[1] != "window") throw SetupError("the area is \"window\" or left out");
    GetWindowRect(session.Control("frmMain"), &area);
  }
  // Let the wizard finish painting what the last action changed.
  try {
    Query(session.Control("frmMain"), WM_NULL);
  } catch (const SetupError&) {
    // A busy wizard is shot as it stands.
  }
  Sleep(300);
  SaveScreenshot(area, file.wstring());
}

// Lets a picture of a page that is only shown while a step works be taken
// (the demo); checks wait for their condition instead.
void Pause(Session&, const Args& args) { Sleep(static_cast<DWORD>(NumberArg(args[0]))); }

}  // namespace

const std::vector<Command> kActionCommands = {
    {"click", 1, 1, "NAME", Click},
    {"set", 2, 2, "NAME TEXT", SetText},
    {"type", 2, 2, "NAME TEXT", Type},
    {"caret", 2, 2, "NAME POSITION", Caret},
    {"paste", 2, 2, "NAME TEXT", Paste},
    {"check", 1, 1, "NAME", Check},
    {"select-drive", 1, 1, "LETTER", SelectDrive},
    {"close", 0, 0, "", CloseBox},
    {"answer", 1, 1, "BUTTONTEXT|esc|enter|close", Answer},
    {"screenshot", 1, 2, "FILE [window]", Screenshot},
    {"pause", 1, 1, "MILLISECONDS", Pause},
};
