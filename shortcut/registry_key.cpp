#include "shortcut/registry_key.h"

#include <cstring>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/i18n/translate.h"

RegistryKey::RegistryKey(HKEY root, const char* path) {
  if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key_, nullptr) != ERROR_SUCCESS) {
    key_ = nullptr;
  }
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

std::string RegistryKey::ReadText(const char* name) const {
  DWORD size = 0;
  if (RegQueryValueExA(key_, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size == 0) {
    return {};
  }
  // A value that grows between the two queries fails the read here; taking
  // a shortened text instead would name the wrong folder.
  std::vector<char> data(size);
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    throw SetupError(Format(ResourceText("Failed to get data for '%s'").c_str(), name));
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw SetupError(Format(ResourceText("Invalid data type for '%s'").c_str(), name));
  }
  return std::string(data.data(), strnlen(data.data(), size));
}
