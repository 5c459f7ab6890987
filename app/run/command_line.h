#pragma once
// Setup's command line: the options an administrator gives for an
// unattended installation. Options start with "/" or "-", their names are
// case-insensitive and a value follows "="; double quotes hold blanks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class RunMode { kInteractive, kSilent, kVerySilent };
enum class DataChoice { kNew, kExisting };

// What the command line asks for. Each field is set by its option's row in
// the table of command_line.cpp; a new option is a field here and a row there.
struct SetupOptions {
  RunMode mode = RunMode::kInteractive;
  std::optional<char> drive;  // upper-case letter
  std::optional<std::string> proxyServer;
  int proxyPort = 0;
  std::optional<DataChoice> data;
  std::optional<std::string> dataFolder;
  bool replaceData = false;
  std::optional<std::string> logFile;  // a bare /LOG leaves it empty: the default place
  bool help = false;
  bool allUsers = false;  // /ALLUSERS
  bool noIcons = false;   // /NOICONS: no shortcut
  bool noCancel = false;  // /NOCANCEL: Cancel and the close box do nothing
  bool uninstall = false;  // /UNINSTALL: remove the installed program
  // The removal's own last step, started by an uninstaller that ran from
  // the install folder: once the process with this id has ended, its
  // program file goes. Not in the "/?" box.
  std::optional<unsigned long> removeAfter;
  // A removal started again with the administrator's rights it asked for:
  // it never asks again. Not in the "/?" box.
  bool elevated = false;
  // What the options given mean for this run beyond their fields, for the
  // log: the switches deployment tools send that ask for what Setup does
  // anyway, and a bare /LOG.
  std::vector<std::string> notes;
};

enum class RefusalReason {
  kUnknownOption,
  kGivenTwice,
  kNeedsValue,
  kTakesNoValue,
  kValueDoesNotFit,
  kUnclosedQuote,
  kModesExclude,
  kNotOffered,  // an option other setups know that this one refuses with its reason
};

struct CommandLineRefusal {
  RefusalReason reason;
  std::string option;  // the option's name as given, "/" or "-" included
  std::string value;   // for kValueDoesNotFit
};

struct ParsedCommandLine {
  SetupOptions options;
  // The first thing refused; the options then hold what was read, so the
  // mode still decides whether a box may be shown.
  std::optional<CommandLineRefusal> refusal;
};

// The words of a command line: split at blanks and tabs outside double
// quotes, the quotes removed. No backslash escapes: paths end in "\".
// `unclosed` is set when a quote is left open (the rest is then one word).
std::vector<std::string> SplitCommandLine(std::string_view line, bool* unclosed = nullptr);

// `line` is the command line after the program's name, UTF-8.
ParsedCommandLine ParseCommandLine(std::string_view line);

// The reason as the user reads it: names the option and points to "/?";
// the texts pass through the message catalogue.
std::string RefusalText(const CommandLineRefusal& refusal);

// The "/?" box: the options and the exit codes.
std::string CommandLineHelpText();

}  // namespace app
