#include "tests/e2e/driver/wizard_process.h"

#include <tlhelp32.h>

#include <cstdio>
#include <set>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/window_text.h"

using platform::Narrow;
using platform::SetupError;

namespace {

// The driver's own environment with the scenario's entries laid over it,
// as the sorted block CreateProcessW takes. Names compare without case, as
// Windows does.
std::wstring EnvironmentBlock(const std::map<std::wstring, std::wstring>& overrides) {
  std::map<std::wstring, std::wstring> merged;
  auto upper = [](std::wstring s) {
    CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
  };
  std::map<std::wstring, std::wstring> names;  // upper-case -> spelling used
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* p = own; *p; p += wcslen(p) + 1) {
    const std::wstring entry(p);
    const size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with '='
    if (eq == std::wstring::npos) continue;
    const std::wstring key = upper(entry.substr(0, eq));
    names[key] = entry.substr(0, eq);
    merged[key] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : overrides) {
    names[upper(name)] = name;
    merged[upper(name)] = value;
  }
  std::wstring block;
  for (const auto& [key, value] : merged) block += names[key] + L"=" + value + L'\0';
  block += L'\0';
  return block;
}

struct EnumState {
  std::set<DWORD> pids;
  std::vector<HWND>* out;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (state->pids.count(pid)) state->out->push_back(hwnd);
  return TRUE;
}

// The wizard's process and the ones it started that still run: a removal
// run again with administrator's rights shows its question from there.
std::set<DWORD> WizardAndItsChildren(DWORD id) {
  std::set<DWORD> pids{id};
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return pids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == id && entry.th32ProcessID != id) pids.insert(entry.th32ProcessID);
  CloseHandle(snapshot);
  return pids;
}

struct FindState {
  const std::string* name;
  HWND found;
};

BOOL CALLBACK MatchName(HWND hwnd, LPARAM param) {
  auto* state = reinterpret_cast<FindState*>(param);
  if (SetupNameOf(hwnd) != *state->name) return TRUE;
  state->found = hwnd;
  return FALSE;
}

// How often one launch starts the program again after a start that failed
// before any of its code ran.
constexpr int kMostRestarts = 2;

}  // namespace

std::string SetupNameOf(HWND hwnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(hwnd, L"SetupName")));
  if (atom == 0) return {};
  wchar_t buffer[256];
  const UINT length = GlobalGetAtomNameW(atom, buffer, 256);
  return Narrow(std::wstring_view(buffer, length));
}

WizardProcess::~WizardProcess() { Kill(); }

void WizardProcess::Launch(const LaunchOptions& options) {
  Kill();
  options_ = options;
  restarts_ = 0;
  Create();
}

void WizardProcess::Create() {
  std::wstring commandLine = L"\"" + options_.exe + L"\"";
  if (!options_.arguments.empty()) commandLine += L" " + options_.arguments;
  std::wstring environment = EnvironmentBlock(options_.env);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // ERROR_INTERNAL_ERROR: Wine failed the new process's start itself, now
  // and then on a busy machine, before anything of it ran. Nothing was
  // changed: try again, as for a loader failure below.
  while (!CreateProcessW(options_.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                         CREATE_UNICODE_ENVIRONMENT, environment.data(),
                         options_.folder.empty() ? nullptr : options_.folder.c_str(), &startup,
                         &info)) {
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || restarts_ >= kMostRestarts)
      throw SetupError("cannot start " + Narrow(options_.exe) + ": " + SystemMessage(error));
    ++restarts_;
    std::fprintf(stderr, "the system failed to start %s (%s); starting it again\n",
                 Narrow(options_.exe).c_str(), SystemMessage(error).c_str());
    Sleep(500);
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

std::optional<DWORD> WizardProcess::ExitCode() {
  // STATUS_DLL_INIT_FAILED: a system library's start failed in the loader,
  // before the program's own code ran (Wine meets it now and then when a
  // process starts on a busy machine). Nothing was changed: start again.
  constexpr DWORD kLoaderFailed = 0xC0000142;
  DWORD code = 0;
  if (process_ == nullptr || WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
  GetExitCodeProcess(process_, &code);
  if (code == kLoaderFailed && restarts_ < kMostRestarts) {
    ++restarts_;
    std::fprintf(stderr, "the loader failed to start %s (0x%08lX); starting it again\n",
                 Narrow(options_.exe).c_str(), code);
    CloseHandle(process_);
    process_ = nullptr;
    Create();
    return std::nullopt;
  }
  return code;
}

void WizardProcess::Kill() {
  if (process_ == nullptr) return;
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
  process_ = nullptr;
  id_ = 0;
}

std::vector<HWND> WizardProcess::TopWindows() const {
  std::vector<HWND> windows;
  if (process_ == nullptr) return windows;
  EnumState state{WizardAndItsChildren(id_), &windows};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&state));
  return windows;
}

std::vector<HWND> WizardProcess::Dialogs() const {
  std::vector<HWND> dialogs;
  for (HWND hwnd : TopWindows())
    if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32770") dialogs.push_back(hwnd);
  return dialogs;
}

HWND WizardProcess::Find(const std::string& name) const {
  FindState state{&name, nullptr};
  for (HWND top : TopWindows()) {
    if (SetupNameOf(top) == name) return top;
    EnumChildWindows(top, MatchName, reinterpret_cast<LPARAM>(&state));
    if (state.found) return state.found;
  }
  return nullptr;
}
