#pragma once
// One open registry key, closed when the object goes, on every path.
#include <windows.h>

#include <string>

namespace shortcut {

class RegistryKey {
 public:
  // Opens root\path for reading values, creating it (non-volatile) when it
  // is missing. When the system refuses, the key is simply not open.
  RegistryKey(HKEY root, const wchar_t* path);
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  bool IsOpen() const { return key_ != nullptr; }

  // On an open key: the value's text as UTF-8, up to its first NUL,
  // unexpanded for REG_EXPAND_SZ; "" when the value is missing or its data
  // empty. Raises SetupError for a value of another type or a read that
  // fails once its size is known.
  std::string ReadText(const wchar_t* name) const;

 private:
  HKEY key_ = nullptr;
};

}  // namespace shortcut
