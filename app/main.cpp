// The program entry of Setup.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/removal/uninstall.h"
#include "app/run/application.h"
#include "app/run/command_line.h"
#include "app/run/install_scope.h"
#include "app/run/messages.h"
#include "app/run/run_lock.h"
#include "app/run/run_options.h"
#include "app/run/run_outcome.h"
#include "app/run/setup_log.h"
#include "app/run/user_dialogue.h"
#include "app/steps/leftover_journals.h"
#include "app/window/main_form.h"
#include "app/window/unattended.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "setup_settings.h"
#include "transfer/archive_check.h"
#include "transfer/download.h"
#include "transfer/server_setting.h"

using platform::Format;
using platform::InitTranslation;
using platform::Narrow;

namespace app {

namespace {

// A setup usually runs from a downloads folder, where a planted DLL would
// otherwise be loaded in place of a system one: load from System32 only.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// The file version of the program's own version resource.
std::string ProgramVersion() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  for (DWORD at = 0; bytes && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
    const auto* info = reinterpret_cast<const VS_FIXEDFILEINFO*>(bytes + at);
    if (info->dwSignature != VS_FFI_SIGNATURE) continue;
    return Format("%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                  HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  }
  return "unknown";
}

// The log where /LOG names it, else (or when that cannot be opened) in the
// user's temporary folder; without either the run goes on unlogged.
void OpenLog(const SetupOptions& options) {
  if (options.logFile && OpenSetupLog(*options.logFile)) return;
  OpenSetupLog(DefaultLogPath());
  if (options.logFile) LogLine("The log named by /LOG cannot be opened: " + *options.logFile);
}

// What is trusted for an https server, or nothing for a plain http one
// without a root of its own.
std::string ServerTrustForLog() {
  const transfer::ServerSetting& server = transfer::BuiltInServer();
  if (*server.rootId) return std::string("only the built-in root, ") + server.rootId;
  if (std::string(server.scheme) == "https") return "the system's trusted roots";
  return std::string();
}

void LogStart(const std::string& commandLine) {
  LogLine("Molvenar Setup " + ProgramVersion() + ", command line: " + commandLine);
  // The archives' password is a setting too, and never written here.
  LogLine("Server: " + transfer::DownloadBaseUrl() +
          ", publisher key built in: " + (transfer::BuiltInPublisherKey() ? "yes" : "no"));
  const std::string trust = ServerTrustForLog();
  if (!trust.empty()) LogLine("Server trust for https: " + trust);
  for (const std::string& note : RunOptions().notes) LogLine(note);
}

int RunWizard() {
  // The shell link object needs a single-threaded apartment on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  int code = kExitRefused;
  {
    TfrmMain frmMain;
    SetMainWindow(frmMain.Handle());
    if (FillInPages(frmMain)) {
      const std::unique_ptr<PagesInOtherHands> walker =
          Dialogue().WalksPages() ? std::make_unique<PageWalker>(frmMain) : nullptr;
      RunApplication([&frmMain](MSG& msg) { return frmMain.PreTranslateMessage(msg); },
                     Dialogue().ShowsWindow());
      code = Outcome().Code(frmMain.Notebook1.PageIndex() == kEindePage);
    }
    SetMainWindow(nullptr);
  }
  DestroyApplicationWindow();
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}

// A run that is just ending (its last files closing) still holds the
// one-run lock for a moment: a second run waits that long before it says
// another run is going.
constexpr unsigned long kWaitForEndingRunMs = 3000;

// The boxes before the wizard look their texts up in the catalogue. One that
// cannot be read fails the lookup: its error is said as an error that
// escaped (logged, and a box where the user walks the run), and the run
// goes on to its exit code.
template <typename Say>
void SayBeforeWizard(Say say) {
  try {
    say();
  } catch (const std::exception& error) {
    Dialogue().EscapedError(error.what());
  }
}

// What runs cut short had left, undone before anything else, and said.
void UndoWhatEarlierRunsLeft() {
  const std::vector<LeftoverUndone> undone = UndoLeftoverJournals();
  if (undone.empty()) return;
  std::string folders;
  bool complete = true;
  for (const LeftoverUndone& u : undone) {
    folders += "\r\n" + u.folder;
    complete = complete && u.complete;
  }
  Dialogue().EarlierRunUndone(EarlierRunUndoneText(folders, complete));
}

int RunSetup(const wchar_t* commandLine) {
  RestrictDllSearch();
  // Probing an empty card reader or DVD drive must not raise the system's
  // "no disk" box: the failed call is answer enough.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  InitTranslation();
  SetApplicationTitle("Setup");

  const std::string line = commandLine ? Narrow(commandLine) : std::string();
  const ParsedCommandLine parsed = ParseCommandLine(line);
  UseCommandLine(parsed.options);
  ChooseDialogue(parsed.options.mode);
  // A removal's last step: the uninstaller it waits for still holds the log.
  std::optional<std::string> endedUninstaller;
  std::string whyNot;
  const bool removesUninstaller = !parsed.refusal && parsed.options.removeAfter;
  if (removesUninstaller)
    endedUninstaller = WaitForUninstaller(*parsed.options.removeAfter, whyNot);
  OpenLog(parsed.options);
  LogStart(line);
  int code = kExitRefused;
  if (parsed.refusal || parsed.options.help) {
    SayBeforeWizard([&] {
      if (parsed.refusal) {
        Dialogue().CommandLineRefused(*parsed.refusal);
      } else {
        Dialogue().Help();
        code = kExitInstalled;
      }
    });
  } else if (removesUninstaller) {
    code = RemoveEndedUninstaller(endedUninstaller, whyNot);
  } else {
    std::optional<OneRunLock> lock;
    lock.emplace(kWaitForEndingRunMs);
    if (!lock->Held()) {
      SayBeforeWizard([] { Dialogue().AnotherRunGoing(AnotherRunText()); });
      code = kExitTryLater;
    } else if (parsed.options.uninstall && RemovalAsksForRights()) {
      // The run with the rights takes the lock itself.
      lock.reset();
      code = RemoveWithAdministratorsRights(line);
    } else if (parsed.options.uninstall) {
      SayBeforeWizard(UndoWhatEarlierRunsLeft);
      code = RunUninstall();
    } else if (ChooseInstallScope()) {
      SayBeforeWizard(UndoWhatEarlierRunsLeft);
      code = RunWizard();
    }
  }
  LogLine(Format("Exit code %d", code));
  CloseSetupLog();
  return code;
}

}  // namespace

}  // namespace app

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  return app::RunSetup(commandLine);
}
