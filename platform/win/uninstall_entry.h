#pragma once
// A program's entry in Apps & features: the key below
// Software\Microsoft\Windows\CurrentVersion\Uninstall that deployment tools
// read to find what is installed, and which version.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/account.h"

namespace platform {

// The values of the entry, UTF-8. NoModify and NoRepair are always 1: the
// program is changed by running its setup again.
struct UninstallEntry {
  std::string displayName;
  std::string displayVersion;
  std::string publisher;
  std::string installLocation;
  std::string displayIcon;
  std::string uninstallString;
  std::string quietUninstallString;
  uint32_t estimatedSizeKiB = 0;
  std::string installDate;  // yyyymmdd
};

// The entry's key for the log and messages, from its root, e.g.
// "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Molvenar".
// An all-users entry lies in the 32-bit view (WOW6432Node on 64-bit
// Windows), whichever build writes it, so that every build finds the same.
std::string UninstallEntryName(InstallScope scope, const std::string& keyName);

// Creates or updates the entry keyName under HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE: every value written anew. Raises SetupError with the
// key's name and the system's reason.
void WriteUninstallEntry(InstallScope scope, const std::string& keyName,
                         const UninstallEntry& entry);

// A text value of the entry (valueName, e.g. "InstallLocation"): nothing
// when the entry or the value is not there or is not text.
std::optional<std::string> UninstallEntryText(InstallScope scope, const std::string& keyName,
                                              const std::string& valueName);

// Removes the entry when it is there. True when none is left; false with
// the system's reason (an all-users entry needs administrator's rights).
bool RemoveUninstallEntry(InstallScope scope, const std::string& keyName, std::string& reason);

}  // namespace platform
