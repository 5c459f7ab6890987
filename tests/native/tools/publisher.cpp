/*
 * Builds a temporary workspace around source trees held in memory and runs shell commands in it,
 * keeping what they print. Release goes through Setuptool, and Setuptool through RunIn, which
 * hands back the exit status and both output streams. The constructor makes only the password file
 * and the key pair, so WriteSources has to run before a release and again after a change to the
 * trees.
 */
#include "tests/native/tools/publisher.h"

#include <stdexcept>

const std::string Publisher::kPassword = "Proef12 ";

ToolRun RunIn(const fs::path& folder, const std::string& command) {
  const TempFolder outputs("setuptool-output");
  const fs::path out = outputs.path() / "out";
  const fs::path err = outputs.path() / "err";
  ToolRun run;
  // The braces put the whole command under the redirections; in "a; b" only b's output would be
  // caught otherwise.
  run.status = Shell("cd " + Quoted(folder.string()) + " && { " + command + "; } > " +
                     Quoted(out.string()) + " 2> " + Quoted(err.string()));
  run.out = ReadBytes(out);
  run.err = ReadBytes(err);
  return run;
}

ToolRun Setuptool(const fs::path& folder, const std::string& args) {
  return RunIn(folder, std::string(SETUPTOOL) + " " + args);
}

Publisher::Publisher() {
  main = {{"Molvenar.EXE", RandomBytes(70000, 1)},
          {"bin/", "<folder>"},
          {"bin/tool.dll", RandomBytes(20000, 2)},
          {"leeg/", "<folder>"}};
  upgrade = {{"bin/", "<folder>"}, {"bin/tool.dll", RandomBytes(21000, 3)}};
  data = {{"GLOBAL/", "<folder>"},
          {"GLOBAL/WINKEL.DAT", "winkel"},
          {"FOTO/", "<folder>"},
          {"FOTO/a.jpg", RandomBytes(3000, 4)}};
  WriteBytes(dir_.path() / "password.txt", kPassword + "\n");
  if (Setuptool(dir_.path(), "keygen uitgever.pem uitgever.pub.pem").status != 0)
    throw std::runtime_error("setuptool keygen failed");
}

void Publisher::WriteSources() const {
  // Cleared first, so an entry erased from a tree does not linger on disk from an earlier call.
  for (const char* folder : {"main", "upgrade", "data"}) fs::remove_all(dir_.path() / folder);
  MakeTree(dir_.path() / "main", main);
  MakeTree(dir_.path() / "upgrade", upgrade);
  MakeTree(dir_.path() / "data", data);
}

ToolRun Publisher::Release(const std::string& out, const std::string& options) const {
  return Setuptool(dir_.path(), "release --password-file password.txt --key uitgever.pem " +
                                    options + " main upgrade data " + Quoted(out));
}
