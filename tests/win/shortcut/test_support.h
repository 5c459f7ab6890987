#pragma once
// What every shortcut test needs: a single-threaded COM apartment, as the
// wizard's thread has (its scratch folder is a tests::TempFolder).
#include <windows.h>
#include <objbase.h>

#include <string>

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
