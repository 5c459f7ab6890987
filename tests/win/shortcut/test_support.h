#pragma once
// What every shortcut test needs: a single-threaded COM apartment, as the
// wizard's thread has, and a scratch folder of its own.
#include <windows.h>
#include <objbase.h>

#include <string>

// A fresh folder under the temporary folder, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // ANSI, ending with a backslash.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ComApartment {
 public:
  ComApartment() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

bool FileExists(const std::string& path);
