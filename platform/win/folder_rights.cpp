#include "platform/win/folder_rights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "platform/base/error.h"
#include "platform/base/utf.h"

namespace platform {

namespace {

// A file's rights as the system's own folders grant them.
constexpr DWORD kFullControl = FILE_ALL_ACCESS;
constexpr DWORD kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr DWORD kChange = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};
using OwnedAcl = std::unique_ptr<ACL, LocalFreer>;

[[noreturn]] void Refused(const std::string& folder, DWORD error) {
  throw SetupError(
      WithSystemText("De rechten van de map " + folder + " kunnen niet worden gezet.", error));
}

// A well-known group or account.
class WellKnownSid {
 public:
  WellKnownSid(WELL_KNOWN_SID_TYPE type, const std::string& folder) {
    DWORD size = sizeof bytes_;
    if (!CreateWellKnownSid(type, nullptr, bytes_, &size)) Refused(folder, GetLastError());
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

OwnedAcl Entries(const std::string& folder, EXPLICIT_ACCESS_W* entries, ULONG count, PACL old) {
  PACL list = nullptr;
  const DWORD made = SetEntriesInAclW(count, entries, old, &list);
  if (made != ERROR_SUCCESS) Refused(folder, made);
  return OwnedAcl(list);
}

OwnedAcl ProgramFolderAcl(const std::string& folder) {
  WellKnownSid administrators(WinBuiltinAdministratorsSid, folder);
  WellKnownSid system(WinLocalSystemSid, folder);
  WellKnownSid users(WinBuiltinUsersSid, folder);
  EXPLICIT_ACCESS_W entries[] = {Grant(administrators.Get(), kFullControl),
                                 Grant(system.Get(), kFullControl),
                                 Grant(users.Get(), kReadAndRun)};
  return Entries(folder, entries, 3, nullptr);
}

OwnedAcl WithUsersChanging(const std::string& folder, PACL old) {
  WellKnownSid users(WinBuiltinUsersSid, folder);
  EXPLICIT_ACCESS_W change = Grant(users.Get(), kChange);
  return Entries(folder, &change, 1, old);
}

// The list as text, "P" after "D:" when nothing is inherited from above.
std::string AsText(const std::string& folder, PACL list, bool isProtected) {
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) ||
      (isProtected &&
       !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)))
    Refused(folder, GetLastError());
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(&descriptor, SDDL_REVISION_1,
                                                            DACL_SECURITY_INFORMATION, &text,
                                                            nullptr))
    Refused(folder, GetLastError());
  const std::string narrow = Narrow(text);
  LocalFree(text);
  return narrow;
}

void Apply(const std::string& folder, PACL list, SECURITY_INFORMATION how) {
  std::wstring path = Widen(folder);
  const DWORD set =
      SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, how, nullptr, nullptr, list, nullptr);
  if (set != ERROR_SUCCESS) Refused(folder, set);
}

}  // namespace

std::string SetProgramFolderRights(const std::string& folder) {
  const OwnedAcl list = ProgramFolderAcl(folder);
  Apply(folder, list.get(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION);
  return AsText(folder, list.get(), true);
}

std::string LetUsersChange(const std::string& folder) {
  std::wstring path = Widen(folder);
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read = GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, &old, nullptr, &descriptor);
  if (read != ERROR_SUCCESS) Refused(folder, read);
  const std::unique_ptr<void, LocalFreer> owned(descriptor);
  const OwnedAcl list = WithUsersChanging(folder, old);
  Apply(folder, list.get(), DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION);
  return AsText(folder, list.get(), false);
}

}  // namespace platform
