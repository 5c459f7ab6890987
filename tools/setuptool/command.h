#pragma once
// setuptool's subcommands register themselves here, one file each
// (cmd_fetch.cpp, cmd_pack.cpp, ...), so the dispatcher knows none of them.
#include <string>
#include <vector>

namespace tools {

using CommandFn = int (*)(const std::vector<std::string>& args);

struct CommandRegistration {
  CommandRegistration(const char* name, const char* usage, CommandFn fn);
};

#define SETUPTOOL_COMMAND(name, usage, fn) \
  static const CommandRegistration registration_##fn { name, usage, fn }

}  // namespace tools
