// Lines that prepare a run (before `start`) and start it.
#include <filesystem>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/window_text.h"
#include "tests/e2e/driver/windows_path.h"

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

}  // namespace

const std::vector<Command> kPrepareCommands = {
    {"env", 2, 2, "NAME VALUE", SetEnv},
    {"cwd", 1, 1, "FOLDER", SetFolder},
    {"setup-fixture", 1, 1, "NAME", UseFixture},
    {"copy-setup-to", 1, 1, "FOLDER", CopySetupTo},
    {"timeout", 1, 1, "SECONDS", SetTimeout},
    {"start", 0, 0, "", Start},
};
