#pragma once
// A publisher's workspace for the release and server tests: a key pair, the
// password file and the three source folders of a good release.
#include <string>

#include "tests/native/engine/test_support.h"

struct ToolRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// A shell command run in `folder`, its output kept.
ToolRun RunIn(const fs::path& folder, const std::string& command);
// setuptool with `args` (already quoted for the shell), run in `folder`.
ToolRun Setuptool(const fs::path& folder, const std::string& args);

class Publisher {
 public:
  static const std::string kPassword;

  Publisher();

  const fs::path& root() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  // The sources as a good release has them; tests change them in place.
  Tree main, upgrade, data;
  // Writes main/, upgrade/ and data/ below root from the trees.
  void WriteSources() const;
  // setuptool release with the workspace's key and password into `out`.
  ToolRun Release(const std::string& out, const std::string& options = "") const;

 private:
  TempFolder dir_;
};
