/*
 * Writes, reads and deletes one program's uninstall key in the registry. The three operations take
 * root and registry view from the scope through RootOf and ViewOf, so they meet in the same key.
 * Strings are UTF-8 outside and UTF-16 at the registry calls. Writing reports failure by
 * exception, reading by an empty optional, and removal by false with a reason.
 */
#include "platform/win/uninstall_entry.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/base/error.h"
#include "platform/base/utf.h"

namespace platform {

namespace {

constexpr char kUninstallPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

HKEY RootOf(InstallScope scope) {
  return scope == InstallScope::kAllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// HKEY_LOCAL_MACHINE\Software is split in two views on 64-bit Windows: the
// 32-bit one is named, so a 32-bit and a 64-bit build meet in it.
REGSAM ViewOf(InstallScope scope) { return scope == InstallScope::kAllUsers ? KEY_WOW64_32KEY : 0; }

// Owns an open registry key and closes it on every way out, including a SetupError thrown between
// two values. Copying is off because two owners would close one handle twice. Wrap a key only
// after opening it succeeded.
class OpenKey {
 public:
  explicit OpenKey(HKEY key) : key_(key) {}
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() { RegCloseKey(key_); }
  HKEY Get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::string UninstallEntryName(InstallScope scope, const std::string& keyName) {
  return std::string(scope == InstallScope::kAllUsers ? "HKLM\\" : "HKCU\\") + kUninstallPath +
         keyName;
}

void WriteUninstallEntry(InstallScope scope, const std::string& keyName,
                         const UninstallEntry& entry) {
  const std::string name = UninstallEntryName(scope, keyName);
  // Registry calls return their error code instead of setting the last error, so it is passed in.
  // This always throws: no later value is written, while those already written stay.
  const auto fail = [&name](LONG error) {
    throw SetupError(WithSystemText(
        "De vermelding " + name + " in Apps en onderdelen kan niet worden geschreven.",
        static_cast<unsigned long>(error)));
  };
  HKEY created = nullptr;
  // An existing key is opened as it is, so values not listed below survive an update.
  const LONG opened = RegCreateKeyExW(
      RootOf(scope), Widen(std::string(kUninstallPath) + keyName).c_str(), 0, nullptr,
      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | ViewOf(scope), nullptr, &created, nullptr);
  if (opened != ERROR_SUCCESS) fail(opened);
  const OpenKey key(created);
  const auto text = [&](const wchar_t* value, const std::string& data) {
    const std::wstring wide = Widen(data);
    const LONG written =
        RegSetValueExW(key.Get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    if (written != ERROR_SUCCESS) fail(written);
  };
  const auto number = [&](const wchar_t* value, DWORD data) {
    const LONG written = RegSetValueExW(key.Get(), value, 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&data), sizeof data);
    if (written != ERROR_SUCCESS) fail(written);
  };
  text(L"DisplayName", entry.displayName);
  text(L"DisplayVersion", entry.displayVersion);
  text(L"Publisher", entry.publisher);
  text(L"InstallLocation", entry.installLocation);
  text(L"DisplayIcon", entry.displayIcon);
  text(L"UninstallString", entry.uninstallString);
  text(L"QuietUninstallString", entry.quietUninstallString);
  number(L"NoModify", 1);
  number(L"NoRepair", 1);
  number(L"EstimatedSize", entry.estimatedSizeKiB);
  text(L"InstallDate", entry.installDate);
}

std::optional<std::string> UninstallEntryText(InstallScope scope, const std::string& keyName,
                                              const std::string& valueName) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(RootOf(scope), Widen(std::string(kUninstallPath) + keyName).c_str(), 0,
                    KEY_QUERY_VALUE | ViewOf(scope), &opened) != ERROR_SUCCESS)
    return std::nullopt;
  const OpenKey key(opened);
  const std::wstring value = Widen(valueName);
  DWORD type = 0;
  DWORD bytes = 0;
  // Without a buffer this query gives only type and size; text over 65536 bytes is treated as
  // absent.
  if (RegQueryValueExW(key.Get(), value.c_str(), nullptr, &type, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ || bytes > (1u << 16))
    return std::nullopt;
  // The value need not end with its null: room for one more, and the text
  // ends at the first.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  // The value may change between the two queries: one that has outgrown the size passed here makes
  // the call fail, and the type is checked again.
  DWORD read = bytes;
  if (RegQueryValueExW(key.Get(), value.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(text.data()), &read) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // For "1.2" stored with its null, 8 bytes gave a buffer of 5 characters; this cuts it to 4, and
  // the next line to 3.
  text.resize(std::min<size_t>(read / sizeof(wchar_t), text.size()));
  text.resize(std::wcslen(text.c_str()));
  return Narrow(text);
}

bool RemoveUninstallEntry(InstallScope scope, const std::string& keyName, std::string& reason) {
  const LONG removed = RegDeleteKeyExW(
      RootOf(scope), Widen(std::string(kUninstallPath) + keyName).c_str(), ViewOf(scope), 0);
  // A key already gone counts as removed, so a repeated call succeeds.
  if (removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND) return true;
  reason = SystemText(static_cast<unsigned long>(removed));
  return false;
}

}  // namespace platform
