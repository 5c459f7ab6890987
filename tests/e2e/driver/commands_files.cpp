// Lines about what the installation leaves behind and what it starts from:
// files and folders, the desktop folder in the registry, the shortcut, and
// a program left running. They run in the driver's own process, which is
// "another program" to the wizard (hold-open).
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/window_text.h"
#include "tests/e2e/driver/windows_path.h"
#include "tests/support/lnk_reader.h"

using platform::Format;
using platform::SetupError;
using platform::Widen;

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

fs::path PathArg(const std::string& text) { return fs::path(WindowsPath(text)); }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Remove(Session&, const Args& args) {
  std::error_code error;
  fs::remove_all(PathArg(args[0]), error);
  if (error) throw SetupError("cannot remove " + args[0] + ": " + error.message());
}

void MakeFolder(Session&, const Args& args) {
  std::error_code error;
  fs::create_directories(PathArg(args[0]), error);
  if (error) throw SetupError("cannot create " + args[0] + ": " + error.message());
}

void WriteFile(Session&, const Args& args) {
  const fs::path path = PathArg(args[0]);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << args[1];
  if (!out) throw SetupError("cannot write " + args[0]);
}

// append-file PATH TEXT: TEXT added at the end of an existing file.
void AppendFile(Session&, const Args& args) {
  const fs::path path = PathArg(args[0]);
  if (!fs::is_regular_file(path)) throw SetupError("no file " + args[0]);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << args[1];
  if (!out) throw SetupError("cannot write " + args[0]);
}

void CopyFile(Session&, const Args& args) {
  const fs::path to = PathArg(args[1]);
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  fs::copy_file(PathArg(args[0]), to, fs::copy_options::overwrite_existing, error);
  if (error) throw SetupError("cannot copy " + args[0] + ": " + error.message());
}

// Opens the file without sharing and keeps it open until the driver ends.
void HoldOpen(Session&, const Args& args) {
  const HANDLE file = CreateFileW(WindowsPath(args[0]).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw SetupError("cannot open " + args[0]);
}

// hold-mutex NAME: a named mutex made, owned and kept until the driver
// ends, as a program that runs meanwhile would hold it.
void HoldMutex(Session&, const Args& args) {
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, Widen(args[0]).c_str());
  if (!mutex) throw SetupError("cannot make the mutex " + args[0]);
}

// A program the scenario started, in a job that ends it with the driver,
// so that no scenario leaves it holding files for the next one.
class RunningProgram {
 public:
  ~RunningProgram() { End(); }

  // Starts path in its own folder and waits until it signals the event named
  // in its environment variable E2E_READY: it then holds what it holds.
  void Start(const std::wstring& path, const std::wstring& arguments, DWORD limitMs) {
    End();
    const std::wstring eventName = L"e2e-ready-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    if (!ready) throw SetupError("cannot create the ready event");
    job_ = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_)
      SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    SetEnvironmentVariableW(L"E2E_READY", eventName.c_str());
    std::wstring line = L"\"" + path + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring folder = FolderOf(path);
    const BOOL started =
        CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                       nullptr, folder.c_str(), &startup, &process_);
    SetEnvironmentVariableW(L"E2E_READY", nullptr);
    if (!started) {
      CloseHandle(ready);
      throw SetupError(
          Format("cannot start %s: error %lu", platform::Narrow(path).c_str(), GetLastError()));
    }
    if (job_) AssignProcessToJobObject(job_, process_.hProcess);
    ResumeThread(process_.hThread);
    const HANDLE waits[] = {ready, process_.hProcess};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, limitMs);
    CloseHandle(ready);
    if (woke == WAIT_OBJECT_0 + 1) {
      DWORD code = 0;
      GetExitCodeProcess(process_.hProcess, &code);
      End();
      throw SetupError(Format("%s ended at once with %lu", platform::Narrow(path).c_str(), code));
    }
    if (woke != WAIT_OBJECT_0) {
      End();
      throw SetupError(platform::Narrow(path) + " did not say it was ready");
    }
  }

  // Ends it and waits until it has gone, its files let go.
  bool End() {
    const bool running = process_.hProcess != nullptr;
    if (running) {
      TerminateProcess(process_.hProcess, 0);
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
      process_ = PROCESS_INFORMATION{};
    }
    if (job_) CloseHandle(job_);
    job_ = nullptr;
    return running;
  }

 private:
  PROCESS_INFORMATION process_{};
  HANDLE job_ = nullptr;
};

RunningProgram g_program;

// run-program PATH [ARGUMENTS]
void RunProgram(Session& session, const Args& args) {
  g_program.Start(WindowsPath(args[0]), args.size() > 1 ? Widen(args[1]) : std::wstring(),
                  session.TimeoutMs());
}

void EndProgram(Session&, const Args&) {
  if (!g_program.End()) throw SetupError("no program is running");
}

// registry-desktop sz|expand TEXT, registry-desktop dword N,
// registry-desktop delete, registry-desktop delete-key.
void RegistryDesktop(Session&, const Args& args) {
  const std::string& kind = args[0];
  if (kind == "delete-key") {
    RegDeleteKeyW(HKEY_CURRENT_USER, kShellFolders);
    return;
  }
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    throw SetupError("cannot open the Shell Folders key");
  LONG result = ERROR_SUCCESS;
  if (kind == "delete") {
    result = RegDeleteValueW(key, L"Desktop");
    if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
  } else if ((kind == "sz" || kind == "expand") && args.size() == 2) {
    const std::wstring text = Widen(args[1]);
    result = RegSetValueExW(key, L"Desktop", 0, kind == "sz" ? REG_SZ : REG_EXPAND_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  } else if (kind == "dword" && args.size() == 2) {
    const DWORD value = static_cast<DWORD>(NumberArg(args[1]));
    result = RegSetValueExW(key, L"Desktop", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value);
  } else {
    RegCloseKey(key);
    throw SetupError("registry-desktop takes sz|expand TEXT, dword N, delete or delete-key");
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw SetupError(Format("registry write failed: %ld", result));
}

void ExpectFile(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    std::error_code error;
    if (fs::is_regular_file(path, error)) return std::nullopt;
    return fs::exists(path, error) ? "a folder" : "no file";
  });
}

void ExpectFolder(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    std::error_code error;
    if (fs::is_directory(path, error)) return std::nullopt;
    return fs::exists(path, error) ? "a file" : "nothing";
  });
}

void ExpectMissing(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    return fs::is_directory(path, error) ? "a folder" : "a file";
  });
}

// expect gone PATH [SECONDS]: PATH goes within SECONDS (default: the
// timeout), also after Setup has ended: what a process it started does
// once it is gone.
void ExpectGone(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  const DWORD limitMs =
      args.size() == 2 ? static_cast<DWORD>(NumberArg(args[1])) * 1000 : session.TimeoutMs();
  const DWORD start = GetTickCount();
  std::error_code error;
  while (fs::exists(path, error)) {
    if (GetTickCount() - start >= limitMs)
      throw SetupError(Format("still there after %lu s", limitMs / 1000));
    Sleep(50);
  }
}

void ExpectFileText(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    const std::string text = ReadAll(path);
    if (text == args[1]) return std::nullopt;
    return "\"" + text + "\"";
  });
}

// Line N (from 1) of a text file, without its line end.
std::optional<std::string> LineOf(const std::string& text, long n) {
  std::istringstream in(text);
  std::string line;
  for (long i = 1; std::getline(in, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (i == n) return line;
  }
  return std::nullopt;
}

// The whole line matches the regular expression (ECMAScript).
void ExpectFileLine(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  const long n = NumberArg(args[1]);
  const std::regex pattern(args[2]);
  session.WaitUntil([&]() -> Mismatch {
    const std::optional<std::string> line = LineOf(ReadAll(path), n);
    if (!line) return Format("no line %ld", n);
    if (std::regex_match(*line, pattern)) return std::nullopt;
    return "line \"" + *line + "\"";
  });
}

void ExpectFileHas(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    if (ReadAll(path).find(args[1]) != std::string::npos) return std::nullopt;
    return std::string("not in the file");
  });
}

void ExpectFileLacks(Session&, const Args& args) {
  const std::string text = ReadAll(PathArg(args[0]));
  if (text.find(args[1]) != std::string::npos) throw SetupError("found in the file");
}

// The archives' password of this build (the file E2E_PASSWORD_FILE names),
// with and without its trailing blank, is nowhere in the file. The report
// never shows it.
void ExpectFileLacksPassword(Session&, const Args& args) {
  const char* passwordFile = std::getenv("E2E_PASSWORD_FILE");
  if (!passwordFile || !*passwordFile) throw SetupError("E2E_PASSWORD_FILE is not set");
  std::string password = ReadAll(fs::path(WindowsPath(passwordFile)));
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
    password.pop_back();
  std::string trimmed = password;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed.empty()) throw SetupError("no password in E2E_PASSWORD_FILE");
  const std::string text = ReadAll(PathArg(args[0]));
  if (text.empty()) throw SetupError("the file is empty or missing");
  if (text.find(trimmed) != std::string::npos) throw SetupError("the password is in the file");
}

void ExpectFileSize(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  const long size = NumberArg(args[1]);
  session.WaitUntil([&]() -> Mismatch {
    std::error_code error;
    const auto actual = fs::file_size(path, error);
    if (!error && static_cast<long>(actual) == size) return std::nullopt;
    return error ? "no file" : Format("%lu bytes", static_cast<unsigned long>(actual));
  });
}

// expect same-file PATH OTHER: byte for byte what OTHER holds (a file the
// build made, such as the engine library beside Setup.exe).
void ExpectSameFile(Session& session, const Args& args) {
  const fs::path path = PathArg(args[0]);
  const fs::path other = PathArg(args[1]);
  session.WaitUntil([&]() -> Mismatch {
    std::error_code error;
    if (!fs::is_regular_file(other, error)) return args[1] + " is no file";
    if (!fs::is_regular_file(path, error)) return std::string("no file");
    const std::string text = ReadAll(path);
    const std::string wanted = ReadAll(other);
    if (text == wanted) return std::nullopt;
    return Format("%lu bytes, %lu in the other file", static_cast<unsigned long>(text.size()),
                  static_cast<unsigned long>(wanted.size()));
  });
}

// expect link PATH TARGET WORKDIR DESCRIPTION SHOW: read from the file by
// our own reader of the link format, not by the shell.
void ExpectLink(Session& session, const Args& args) {
  // Read through the wide path: a folder name outside the code page would
  // not survive the narrow one.
  const fs::path path = PathArg(args[0]);
  const long show = NumberArg(args[4]);
  session.WaitUntil([&]() -> Mismatch {
    const std::optional<LnkFile> link = ParseLnk(ReadAll(path));
    if (!link) return "no link file";
    const auto text = [](const std::optional<std::string>& s) { return s ? *s : "(none)"; };
    if (text(link->target) == args[1] && text(link->workingDirectory) == args[2] &&
        text(link->description) == args[3] && static_cast<long>(link->showCommand) == show)
      return std::nullopt;
    return Format("target \"%s\", working folder \"%s\", description \"%s\", show %u",
                  text(link->target).c_str(), text(link->workingDirectory).c_str(),
                  text(link->description).c_str(), link->showCommand);
  });
}

// A folder's whole tree: each file's bytes and each folder, by its path
// below the folder ('\\' between parts); nothing when there is no folder.
using Tree = std::map<std::string, std::optional<std::string>>;

std::optional<Tree> ReadTree(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return std::nullopt;
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = platform::Narrow(it->path().lexically_relative(folder).wstring());
    if (it->is_directory(error))
      tree[name] = std::nullopt;
    else
      tree[name] = ReadAll(it->path());
  }
  if (error) throw SetupError("cannot read the tree " + platform::Narrow(folder.wstring()));
  return tree;
}

std::map<std::string, std::optional<Tree>>& Snapshots() {
  static std::map<std::string, std::optional<Tree>> snapshots;
  return snapshots;
}

// snapshot FOLDER NAME: the folder's tree (or that there is none) as it is
// now, kept under NAME for `expect same-tree`.
void Snapshot(Session&, const Args& args) { Snapshots()[args[1]] = ReadTree(PathArg(args[0])); }

// expect same-tree FOLDER NAME [LEFT-OUT...]: the folder's tree byte for
// byte as the snapshot NAME saw it (no folder, when there was none), the
// paths LEFT-OUT (below the folder) not compared.
void ExpectSameTree(Session& session, const Args& args) {
  const auto found = Snapshots().find(args[1]);
  if (found == Snapshots().end()) throw SetupError("no snapshot " + args[1]);
  const auto leftOut = [&args](Tree tree) {
    for (size_t i = 2; i < args.size(); ++i) tree.erase(args[i]);
    return tree;
  };
  const fs::path folder = PathArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    const std::optional<Tree> now = ReadTree(folder);
    const std::optional<Tree>& then = found->second;
    if (!then)
      return now ? std::optional<std::string>("a folder, where there was none") : std::nullopt;
    if (!now) return std::string("no folder");
    const Tree a = leftOut(*then), b = leftOut(*now);
    if (a == b) return std::nullopt;
    std::string differences;
    for (const auto& [name, bytes] : b) {
      const auto was = a.find(name);
      if (was == a.end())
        differences += " +" + name;
      else if (was->second != bytes)
        differences += " ~" + name;
    }
    for (const auto& [name, bytes] : a)
      if (!b.count(name)) differences += " -" + name;
    return "differs:" + differences;
  });
}

// A registry key named as the registry editor shows it, after its root:
// HKCU\..., HKLM\... (the process's own view) or HKLM32\... (the 32-bit
// view, WOW6432Node on 64-bit Windows).
struct KeyName {
  HKEY root;
  REGSAM view;
  std::wstring path;
};

KeyName KeyArg(const std::string& text) {
  const size_t slash = text.find('\\');
  const std::string root = text.substr(0, slash);
  const std::wstring path = slash == std::string::npos ? L"" : Widen(text.substr(slash + 1));
  if (root == "HKCU") return {HKEY_CURRENT_USER, 0, path};
  if (root == "HKLM") return {HKEY_LOCAL_MACHINE, 0, path};
  if (root == "HKLM32") return {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, path};
  throw SetupError("a key starts with HKCU\\, HKLM\\ or HKLM32\\: " + text);
}

// The value as text: a string as it is, a number in decimal; nothing when
// the key or the value is missing.
std::optional<std::string> ReadValue(const KeyName& key, const std::string& name) {
  HKEY open;
  if (RegOpenKeyExW(key.root, key.path.c_str(), 0, KEY_QUERY_VALUE | key.view, &open) !=
      ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring wideName = Widen(name);
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::string> text;
  if (RegQueryValueExW(open, wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (RegQueryValueExW(open, wideName.c_str(), nullptr, &type, data.data(), &size) ==
        ERROR_SUCCESS) {
      if (type == REG_DWORD && size == sizeof(DWORD))
        text = std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
      else if (type == REG_SZ || type == REG_EXPAND_SZ)
        text = platform::Narrow(reinterpret_cast<const wchar_t*>(data.data()));
      else
        text = Format("(type %lu)", type);
    }
  }
  RegCloseKey(open);
  return text;
}

bool KeyExists(const KeyName& key) {
  HKEY open;
  if (RegOpenKeyExW(key.root, key.path.c_str(), 0, KEY_READ | key.view, &open) != ERROR_SUCCESS)
    return false;
  RegCloseKey(open);
  return true;
}

// registry-delete-key KEY: a key without subkeys, gone when it was there.
void RegistryDeleteKey(Session&, const Args& args) {
  const KeyName key = KeyArg(args[0]);
  const LONG result = RegDeleteKeyExW(key.root, key.path.c_str(), key.view, 0);
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
    throw SetupError(Format("cannot delete %s: %ld", args[0].c_str(), result));
}

// expect registry KEY NAME REGEX: the value, as text, matches as a whole.
void ExpectRegistry(Session& session, const Args& args) {
  const KeyName key = KeyArg(args[0]);
  const std::regex pattern(args[2]);
  session.WaitUntil([&]() -> Mismatch {
    const std::optional<std::string> value = ReadValue(key, args[1]);
    if (!value) return std::string(KeyExists(key) ? "no such value" : "no such key");
    if (std::regex_match(*value, pattern)) return std::nullopt;
    return "\"" + *value + "\"";
  });
}

// run-entry-command KEY NAME CODE [SECONDS]: the command line the value
// holds (an UninstallString) run as a deployment tool runs it, through
// "cmd /c", without a console window; it must end within SECONDS (default:
// the timeout) with exit code CODE.
void RunEntryCommand(Session& session, const Args& args) {
  const std::optional<std::string> command = ReadValue(KeyArg(args[0]), args[1]);
  if (!command) throw SetupError("no value " + args[1] + " in " + args[0]);
  wchar_t system[MAX_PATH] = {};
  if (!GetSystemDirectoryW(system, MAX_PATH)) throw SetupError("no system folder");
  std::wstring line = L"\"" + std::wstring(system) + L"\\cmd.exe\" /s /c \"" + Widen(*command) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process))
    throw SetupError("cannot run " + *command + ": " + SystemMessage(GetLastError()));
  CloseHandle(process.hThread);
  const DWORD limitMs =
      args.size() == 4 ? static_cast<DWORD>(NumberArg(args[3])) * 1000 : session.TimeoutMs();
  const DWORD waited = WaitForSingleObject(process.hProcess, limitMs);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) throw SetupError(*command + " is still running");
  if (static_cast<long>(code) != NumberArg(args[2]))
    throw SetupError(Format("%s ended with exit code %lu", command->c_str(), code));
}

void ExpectRegistryMissing(Session& session, const Args& args) {
  const KeyName key = KeyArg(args[0]);
  session.WaitUntil([&]() -> Mismatch {
    if (!KeyExists(key)) return std::nullopt;
    return std::string("the key is there");
  });
}

}  // namespace

const std::vector<Command> kFileCommands = {
    {"remove", 1, 1, "PATH", Remove},
    {"mkdir", 1, 1, "FOLDER", MakeFolder},
    {"write-file", 2, 2, "PATH TEXT", WriteFile},
    {"append-file", 2, 2, "PATH TEXT", AppendFile},
    {"copy-file", 2, 2, "PATH TARGET", CopyFile},
    {"hold-open", 1, 1, "PATH", HoldOpen},
    {"hold-mutex", 1, 1, "NAME", HoldMutex},
    {"run-program", 1, 2, "PATH [ARGUMENTS]", RunProgram},
    {"end-program", 0, 0, "", EndProgram},
    {"registry-desktop", 1, 2, "sz|expand TEXT | dword N | delete | delete-key", RegistryDesktop},
    {"registry-delete-key", 1, 1, "HKCU|HKLM|HKLM32\\KEY", RegistryDeleteKey},
    {"expect registry", 3, 3, "HKCU|HKLM|HKLM32\\KEY NAME REGEX", ExpectRegistry},
    {"expect registry-missing", 1, 1, "HKCU|HKLM|HKLM32\\KEY", ExpectRegistryMissing},
    {"run-entry-command", 3, 4, "HKCU|HKLM|HKLM32\\KEY NAME CODE [SECONDS]", RunEntryCommand},
    {"expect file", 1, 1, "PATH", ExpectFile},
    {"expect folder", 1, 1, "PATH", ExpectFolder},
    {"expect missing", 1, 1, "PATH", ExpectMissing},
    {"expect gone", 1, 2, "PATH [SECONDS]", ExpectGone},
    {"expect file-text", 2, 2, "PATH TEXT", ExpectFileText},
    {"expect file-size", 2, 2, "PATH BYTES", ExpectFileSize},
    {"expect file-line", 3, 3, "PATH N REGEX", ExpectFileLine},
    {"expect file-has", 2, 2, "PATH TEXT", ExpectFileHas},
    {"expect file-lacks", 2, 2, "PATH TEXT", ExpectFileLacks},
    {"expect file-lacks-password", 1, 1, "PATH", ExpectFileLacksPassword},
    {"expect same-file", 2, 2, "PATH OTHER", ExpectSameFile},
    {"snapshot", 2, 2, "FOLDER NAME", Snapshot},
    {"expect same-tree", 2, 12, "FOLDER NAME [LEFT-OUT...]", ExpectSameTree},
    {"expect link", 5, 5, "PATH TARGET WORKDIR DESCRIPTION SHOW", ExpectLink},
};
