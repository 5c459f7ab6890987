/*
 * Copies the values of one key under HKEY_CURRENT_USER into memory and writes them back when the
 * snapshot goes out of scope, undoing edits made to them in between. The free functions make those
 * edits. SetText goes through SetValue, which like DeleteValue opens the key with OpenOrCreate and
 * so creates one that is absent, while KeyExists opens without creating.
 */
#include "tests/win/shortcut/registry_snapshot.h"

namespace {

// nullptr when the key can be neither opened nor created; the callers' own
// checks then fail on what is missing.
HKEY OpenOrCreate(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

}  // namespace

RegistrySnapshot::RegistrySnapshot(std::string path) : path_(std::move(path)) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  values_.emplace();
  for (DWORD i = 0;; ++i) {
    // Value names have at most 16,383 characters, so the longest fits with its terminator.
    char name[16384];
    // Set anew on each round, because the call replaces the buffer size with the length of the
    // name.
    DWORD nameSize = sizeof name, type = 0, size = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      break;
    }
    Value value{std::string(name, nameSize), type, std::vector<BYTE>(size)};
    RegQueryValueExA(key, value.name.c_str(), nullptr, nullptr, value.data.data(), &size);
    values_->push_back(std::move(value));
  }
  RegCloseKey(key);
}

RegistrySnapshot::~RegistrySnapshot() {
  // Deleted first, so that values a test added do not outlive it.
  DeleteKey(path_);
  // The key did not exist before, so it stays deleted.
  if (!values_) return;
  HKEY key = OpenOrCreate(path_);
  if (!key) return;
  for (const Value& v : *values_) {
    RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(),
                   static_cast<DWORD>(v.data.size()));
  }
  RegCloseKey(key);
}

void SetValue(const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = OpenOrCreate(path);
  if (!key) return;
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void SetText(const std::string& path, const char* name, DWORD type, const std::string& text) {
  // The terminator is stored too, so an empty text takes one byte.
  SetValue(path, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void DeleteValue(const std::string& path, const char* name) {
  // Creates an absent key, which then exists without the value.
  HKEY key = OpenOrCreate(path);
  if (!key) return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

void DeleteKey(const std::string& path) { RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str()); }

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}
