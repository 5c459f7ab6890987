#pragma once
// A folder of the tool's own for work in progress, gone with everything in
// it when the command ends, however it ends short of being killed.
#include <string>

namespace tools {

class ScratchFolder {
 public:
  // A new folder `prefix` + six random characters; prefix holds the path
  // of its parent, which must exist. Throws SetupError when it cannot be made.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace tools
