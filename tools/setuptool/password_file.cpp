/*
 * Reads a whole file in binary as the password and drops at most one line end from it.
 */
#include "tools/setuptool/password_file.h"

#include <fstream>
#include <iterator>

#include "platform/base/error.h"

using platform::SetupError;

namespace tools {

std::string ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string password((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) throw SetupError("cannot read the password file " + path);
  if (!password.empty() && password.back() == '\n') {
    password.pop_back();
    // A carriage return goes only together with a newline: "abc\r\n" gives "abc", while "abc\r"
    // stays as it is.
    if (!password.empty() && password.back() == '\r') password.pop_back();
  }
  return password;
}

}  // namespace tools
