#pragma once
// Saves one per-user registry key with all its values and puts it back as it
// was, so a test can change or delete the user's shell folder settings.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

class RegistrySnapshot {
 public:
  explicit RegistrySnapshot(std::string path);
  ~RegistrySnapshot();
  RegistrySnapshot(const RegistrySnapshot&) = delete;
  RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

 private:
  struct Value {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
  };
  std::string path_;
  std::optional<std::vector<Value>> values_;  // nullopt: the key did not exist
};

// Small registry edits for the tests, under HKEY_CURRENT_USER.
void SetValue(const std::string& key, const char* name, DWORD type, const void* data, DWORD size);
void SetText(const std::string& key, const char* name, DWORD type, const std::string& text);
void DeleteValue(const std::string& key, const char* name);
void DeleteKey(const std::string& key);
bool KeyExists(const std::string& key);
