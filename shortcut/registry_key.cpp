#include "shortcut/registry_key.h"

#include <cwchar>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"

using platform::Format;
using platform::Narrow;
using platform::ResourceText;
using platform::SetupError;

namespace shortcut {

// Reading is all that is done with the key; asking for more would fail
// where a policy or a roaming profile makes the key read-only.
RegistryKey::RegistryKey(HKEY root, const wchar_t* path) {
  if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE, nullptr,
                      &key_, nullptr) != ERROR_SUCCESS) {
    key_ = nullptr;
  }
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

std::string RegistryKey::ReadText(const wchar_t* name) const {
  DWORD size = 0;
  if (RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size == 0) {
    return {};
  }
  // A value that grows between the two queries fails the read here; taking
  // a shortened text instead would name the wrong folder. The size is in
  // bytes and need not be even.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    throw SetupError(
        Format(ResourceText("Failed to get data for '%s'").c_str(), Narrow(name).c_str()));
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw SetupError(
        Format(ResourceText("Invalid data type for '%s'").c_str(), Narrow(name).c_str()));
  }
  const size_t chars = size / sizeof(wchar_t);
  return Narrow(std::wstring_view(data.data(), wcsnlen(data.data(), chars)));
}

}  // namespace shortcut
