/*
 * Makes a uniquely named folder on construction and removes it with its contents on destruction.
 */
#include "tools/setuptool/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/error.h"

namespace tools {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::vector<char> name(prefix.begin(), prefix.end());
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
  // buffer, from which the final name is then read.
  for (char c : std::string("XXXXXX")) name.push_back(c);
  name.push_back('\0');
  if (!mkdtemp(name.data()))
    throw platform::SetupError("cannot make a work folder " + prefix +
                               "...: " + std::strerror(errno));
  path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports a failed removal there instead of throwing, which would
  // end the program from a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::operator/(const std::string& name) const { return path_ + "/" + name; }

}  // namespace tools
