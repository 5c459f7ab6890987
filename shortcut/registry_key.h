#pragma once
// One open registry key, closed when the object goes, on every path.
#include <windows.h>

#include <string>

class RegistryKey {
 public:
  // Opens root\path with full access, creating it (non-volatile) when it is
  // missing. When the system refuses, the key is simply not open.
  RegistryKey(HKEY root, const char* path);
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  bool IsOpen() const { return key_ != nullptr; }

  // On an open key: the value's text up to its first NUL, unexpanded for
  // REG_EXPAND_SZ; "" when the value is missing or its data empty. Raises
  // SetupError for a value of another type or a read that fails once its
  // size is known.
  std::string ReadText(const char* name) const;

 private:
  HKEY key_ = nullptr;
};
