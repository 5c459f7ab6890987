// setuptool: the publisher's and developer's command line, built from the
// same code the wizard runs.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/setuptool/command.h"

namespace tools {
namespace {

struct Command {
  const char* usage;
  CommandFn fn;
};

// The map is a function-local static, built on the first call, so a CommandRegistration
// constructed during static initialization finds it ready whatever order the source files are
// initialized in.
std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const auto& [name, cmd] : Commands())
    std::fprintf(stderr, "  setuptool %s %s\n", name.c_str(), cmd.usage);
  return 2;
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFn fn) {
  // A second registration under the same name replaces the first.
  Commands()[name] = Command{usage, fn};
}

}  // namespace tools

int main(int argc, char** argv) {
  if (argc < 2) return tools::Usage();
  const auto it = tools::Commands().find(argv[1]);
  if (it == tools::Commands().end()) return tools::Usage();
  // The program and command names are dropped: "setuptool pack a b" passes {"a", "b"}, and a
  // command without arguments gets an empty vector.
  return it->second.fn(std::vector<std::string>(argv + 2, argv + argc));
}
