#pragma once
// A test's temporary folder, natively and under Windows alike: made fresh
// below the system's temporary folder and removed with everything in it
// when the object goes.
#include <filesystem>
#include <string>

namespace tests {

class TempFolder {
 public:
  // The folder's name is `purpose`, the process id and a count; a folder
  // of that name left by an earlier run is removed first.
  explicit TempFolder(const std::string& purpose = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as UTF-8 text ending with its separator (a backslash on
  // Windows), for the tests that add names to it.
  const std::string& Text() const { return text_; }
  // `name` below the folder, as UTF-8 text.
  std::string operator/(const std::string& name) const { return text_ + name; }

 private:
  std::filesystem::path path_;
  std::string text_;
};

}  // namespace tests
