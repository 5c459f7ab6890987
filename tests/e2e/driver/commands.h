#pragma once
// The scenario commands: a table of names and handlers. A command's name is
// one or two words ("click", "expect page"); adding one is a handler and a
// row in one of the tables.
#include <string>
#include <vector>

#include "tests/e2e/driver/session.h"

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  int minArgs;
  int maxArgs;
  const char* usage;  // the arguments, for messages
  void (*run)(Session& session, const Args& args);
};

extern const std::vector<Command> kPrepareCommands;  // commands_prepare.cpp
extern const std::vector<Command> kActionCommands;   // commands_act.cpp
extern const std::vector<Command> kExpectCommands;   // commands_expect.cpp
extern const std::vector<Command> kFileCommands;     // commands_files.cpp
extern const std::vector<Command> kInputCommands;    // commands_input.cpp

// The command the words start with, its name using one or two of them;
// nullptr when none matches.
const Command* FindCommand(const std::vector<std::string>& words, size_t& nameWords);

// Parses a whole-number argument; throws SetupError naming it otherwise.
long NumberArg(const std::string& text);
