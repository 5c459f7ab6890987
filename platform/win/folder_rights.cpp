#include "platform/win/folder_rights.h"

#include <windows.h>
#include <aclapi.h>

#include "platform/base/error.h"
#include "platform/base/utf.h"

namespace platform {

namespace {

// A file's rights as the system's own folders grant them.
constexpr DWORD kFullControl = FILE_ALL_ACCESS;
constexpr DWORD kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr DWORD kChange = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

// A well-known group or account, freed with the object.
class WellKnownSid {
 public:
  explicit WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    DWORD size = sizeof bytes_;
    if (!CreateWellKnownSid(type, nullptr, bytes_, &size))
      throw SetupError(WithSystemText("The rights of a folder cannot be set.", GetLastError()));
  }
  PSID Get() { return bytes_; }

 private:
  BYTE bytes_[SECURITY_MAX_SID_SIZE] = {};
};

EXPLICIT_ACCESS_W Grant(PSID who, DWORD rights) {
  EXPLICIT_ACCESS_W access{};
  access.grfAccessPermissions = rights;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPWSTR>(who);
  return access;
}

[[noreturn]] void Refused(const std::string& folder, DWORD error) {
  throw SetupError(WithSystemText("De rechten van de map " + folder + " kunnen niet worden gezet.",
                                  error));
}

// Builds the list from `entries` on top of `old` (none: a new list) and
// sets it on folder with `how`.
void SetEntries(const std::string& folder, EXPLICIT_ACCESS_W* entries, ULONG count, PACL old,
                SECURITY_INFORMATION how) {
  PACL list = nullptr;
  const DWORD made = SetEntriesInAclW(count, entries, old, &list);
  if (made != ERROR_SUCCESS) Refused(folder, made);
  std::wstring path = Widen(folder);
  const DWORD set = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, how, nullptr, nullptr,
                                          list, nullptr);
  LocalFree(list);
  if (set != ERROR_SUCCESS) Refused(folder, set);
}

}  // namespace

void SetProgramFolderRights(const std::string& folder) {
  WellKnownSid administrators(WinBuiltinAdministratorsSid);
  WellKnownSid system(WinLocalSystemSid);
  WellKnownSid users(WinBuiltinUsersSid);
  EXPLICIT_ACCESS_W entries[] = {Grant(administrators.Get(), kFullControl),
                                 Grant(system.Get(), kFullControl),
                                 Grant(users.Get(), kReadAndRun)};
  SetEntries(folder, entries, 3, nullptr,
             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION);
}

void LetUsersChange(const std::string& folder) {
  WellKnownSid users(WinBuiltinUsersSid);
  std::wstring path = Widen(folder);
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read = GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, &old, nullptr, &descriptor);
  if (read != ERROR_SUCCESS) Refused(folder, read);
  EXPLICIT_ACCESS_W change = Grant(users.Get(), kChange);
  try {
    SetEntries(folder, &change, 1, old,
               DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION);
  } catch (...) {
    LocalFree(descriptor);
    throw;
  }
  LocalFree(descriptor);
}

}  // namespace platform
