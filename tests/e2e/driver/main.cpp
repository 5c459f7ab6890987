// wizard-driver.exe SCENARIO [--setup PATH] [--fixtures DIR] [--shots DIR]
// Runs a scenario against Setup.exe; exits 0 when every line held, 1 with
// the file, line and what was seen otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/scenario.h"
#include "tests/e2e/driver/screenshot.h"
#include "tests/e2e/driver/windows_path.h"

using platform::Narrow;
using platform::SetupError;

namespace {

constexpr const char* kUsage =
    "usage: wizard-driver.exe SCENARIO [--setup PATH] [--fixtures DIR] [--shots DIR]\n";

DriverOptions ParseArguments(int argc, wchar_t** argv) {
  DriverOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    std::wstring* target = arg == L"--setup"      ? &options.setup
                           : arg == L"--fixtures" ? &options.fixtures
                           : arg == L"--shots"    ? &options.shots
                                                  : nullptr;
    if (target) {
      if (++i == argc) throw SetupError(kUsage);
      *target = WindowsPath(Narrow(argv[i]));
    } else if (options.scenario.empty() && arg.rfind(L"--", 0) != 0) {
      options.scenario = WindowsPath(Narrow(arg));
    } else {
      throw SetupError(kUsage);
    }
  }
  if (options.scenario.empty()) throw SetupError(kUsage);
  if (options.setup.empty())
    options.setup = FolderOf(WindowsPath(Narrow(argv[0]))) + L"\\Setup.exe";
  if (options.shots.empty()) options.shots = WindowsPath(".");
  return options;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) throw SetupError("cannot read " + Narrow(path));
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The command a line names, its arguments counted; throws when the line
// names none or gives the wrong number of arguments.
const Command& Resolve(const ScenarioLine& line, size_t& nameWords) {
  const Command* command = FindCommand(line.words, nameWords);
  if (!command) throw SetupError("unknown command");
  const auto count = static_cast<int>(line.words.size() - nameWords);
  if (count < command->minArgs || count > command->maxArgs)
    throw SetupError(std::string("usage: ") + command->name + " " + command->usage);
  return *command;
}

void RunLine(Session& session, const ScenarioLine& line) {
  size_t nameWords = 0;
  const Command& command = Resolve(line, nameWords);
  Args args;
  for (size_t i = nameWords; i < line.words.size(); ++i)
    args.push_back(ExpandVariables(line.words[i], session.Variables()));
  command.run(session, args);
}

void Report(const std::string& file, const ScenarioLine& line, const char* saw) {
  std::fprintf(stderr, "%s:%d: %s\n  saw: %s\n", file.c_str(), line.number, line.text.c_str(), saw);
}

// What the screen showed when a line failed, beside the other shots.
void ShootFailure(const DriverOptions& options) {
  const std::wstring name = std::filesystem::path(options.scenario).stem().wstring();
  try {
    std::filesystem::create_directories(std::filesystem::path(options.shots));
    SaveScreenshot(ScreenArea(), options.shots + L"\\" + name + L"-failed.png");
  } catch (const std::exception&) {
    // The failure itself is what the report is about.
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // run-scenario waits for this mark to know the driver did start.
  if (const wchar_t* started = _wgetenv(L"SETUP_E2E_STARTED")) {
    if (FILE* mark = _wfopen(started, L"w")) std::fclose(mark);
  }
  DriverOptions options;
  std::vector<ScenarioLine> lines;
  try {
    options = ParseArguments(argc, argv);
    lines = ReadScenario(ReadFile(options.scenario));
  } catch (const SetupError& e) {
    const std::string file = options.scenario.empty() ? "wizard-driver" : Narrow(options.scenario);
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return 1;
  }
  const std::string file = Narrow(options.scenario);
  // A mistyped line fails before the wizard is started, not minutes later.
  for (const ScenarioLine& line : lines) {
    try {
      size_t nameWords = 0;
      Resolve(line, nameWords);
    } catch (const SetupError& e) {
      Report(file, line, e.what());
      return 1;
    }
  }
  Session session(options);
  for (const ScenarioLine& line : lines) {
    try {
      RunLine(session, line);
    } catch (const SetupError& e) {
      Report(file, line, e.what());
      ShootFailure(options);
      return 1;
    }
  }
  std::printf("wizard-driver: PASS %s (%zu lines)\n", file.c_str(), lines.size());
  return 0;
}
