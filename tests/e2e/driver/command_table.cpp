/*
 * Finds a scenario line's command by searching the five tables in turn, and parses whole-number
 * arguments for the handlers.
 */
#include "tests/e2e/driver/commands.h"

#include <cstdlib>

#include "platform/base/error.h"

using platform::SetupError;

namespace {

const Command* Lookup(const std::string& name) {
  for (const auto* table :
       {&kPrepareCommands, &kActionCommands, &kExpectCommands, &kFileCommands, &kInputCommands})
    for (const Command& command : *table)
      if (name == command.name) return &command;
  return nullptr;
}

}  // namespace

const Command* FindCommand(const std::vector<std::string>& words, size_t& nameWords) {
  if (words.size() >= 2) {
    // Two words go first: "expect page" is a name, while "click btNEXT" falls through to "click".
    if (const Command* command = Lookup(words[0] + " " + words[1])) {
      nameWords = 2;
      return command;
    }
  }
  nameWords = 1;
  return words.empty() ? nullptr : Lookup(words[0]);
}

long NumberArg(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, since strtol then stops at the terminator; "12x" stops at 'x'.
  if (text.empty() || *end != '\0') throw SetupError("not a number: " + text);
  return value;
}
