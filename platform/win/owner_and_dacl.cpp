#include "platform/win/owner_and_dacl.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/base/error.h"
#include "platform/base/utf.h"

namespace platform {

namespace {

// What the folder above lists for the name: Wine shows a host's symbolic
// link as a reparse point there, though a handle opened on it tells
// nothing. On Windows the handle says it already.
bool NamedAsReparsePoint(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileExW(Widen(path).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

OwnerAndDacl ReadOwnerAndDacl(const std::string& path) {
  OwnerAndDacl result;
  // The backup semantics open a folder too; the reparse flag opens a link
  // itself. Shared with everyone: this only looks.
  const HANDLE h = CreateFileW(Widen(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.read = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                      ? OwnerAndDacl::Read::kMissing
                      : OwnerAndDacl::Read::kFailed;
    result.why = SystemText(error);
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) {
    result.why = SystemText(GetLastError());
    CloseHandle(h);
    return result;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || NamedAsReparsePoint(path)) {
    result.read = OwnerAndDacl::Read::kReparsePoint;
    result.why = "it is a junction or a link";
    CloseHandle(h);
    return result;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  const DWORD error = GetSecurityInfo(h, SE_FILE_OBJECT, wanted, nullptr, nullptr, nullptr,
                                      nullptr, &descriptor);
  CloseHandle(h);
  if (error != ERROR_SUCCESS) {
    result.why = SystemText(error);
    return result;
  }
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, wanted,
                                                            &text, nullptr)) {
    result.why = SystemText(GetLastError());
    LocalFree(descriptor);
    return result;
  }
  result.sddl = Narrow(text);
  result.read = OwnerAndDacl::Read::kRead;
  LocalFree(text);
  LocalFree(descriptor);
  return result;
}

}  // namespace platform
