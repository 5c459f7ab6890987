#include "app/run/run_lock.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "app/run/install_scope.h"
#include "app/run/setup_log.h"
#include "platform/base/error.h"

namespace app {

namespace {

// Global\: one name for every session on the PC, so a run under another
// account (a deployment tool's) is seen too.
constexpr wchar_t kLockName[] = L"Global\\Molvenar-Setup-one-run";

// The administrators' namespace and the lock's name in it.
constexpr wchar_t kNamespace[] = L"Molvenar-Setup";
constexpr wchar_t kPrivateLockName[] = L"Molvenar-Setup\\one-run";
// Only the administrators and the system account may open either.
constexpr wchar_t kAdminsOnly[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// How long a run with administrator's rights waits for a per-user run that
// holds the global name before it goes on: long enough for a run that is
// going to finish a step, short enough that a name a user holds for ever
// costs a deployment only this.
constexpr unsigned long kWaitForGlobalMs = 30000;

// Waits for mutex: true when this thread owns it now.
bool Own(HANDLE mutex, unsigned long waitMs, bool& failed) {
  failed = false;
  // No window is up yet, so the wait keeps nothing from being painted.
  switch (WaitForSingleObject(mutex, waitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its owner ended without letting go
      return true;
    case WAIT_TIMEOUT:
      return false;
    default:
      failed = true;
      return false;
  }
}

}  // namespace

OneRunLock::OneRunLock(unsigned long waitMs) {
  if (!HasAdministratorRights()) {
    TakeGlobal(waitMs, false);
    return;
  }
  if (!TakePrivate(waitMs))
    TakeGlobal(waitMs, false);
  else if (held_)
    TakeGlobal(kWaitForGlobalMs, true);
}

bool OneRunLock::TakePrivate(unsigned long waitMs) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  HANDLE boundary = CreateBoundaryDescriptorW(kNamespace, 0);
  if (!boundary || !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators,
                                       &size) ||
      !AddSIDToBoundaryDescriptor(&boundary, administrators) ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminsOnly, SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    const DWORD error = GetLastError();
    // Wine has none, and says nothing.
    LogLine("One run at a time: no private namespace for the administrators (" +
            (error != ERROR_SUCCESS ? platform::SystemText(error)
                                    : std::string("the system has none")) +
            "), the global name is the lock");
    if (boundary) DeleteBoundaryDescriptor(boundary);
    return false;
  }
  boundary_ = boundary;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE space = CreatePrivateNamespaceW(&attributes, boundary, kNamespace);
  // Another run of an administrator's made it: its boundary lets us in.
  if (!space && GetLastError() == ERROR_ALREADY_EXISTS)
    space = OpenPrivateNamespaceW(boundary, kNamespace);
  if (!space) {
    LogLine("One run at a time: the administrators' private namespace cannot be made (" +
            platform::SystemText(GetLastError()) + "), the global name is the lock");
    LocalFree(descriptor);
    return false;
  }
  namespace_ = space;
  HANDLE mutex = CreateMutexW(&attributes, FALSE, kPrivateLockName);
  const DWORD made = GetLastError();
  LocalFree(descriptor);
  if (!mutex) {
    LogLine("One run at a time: the administrators' lock cannot be made (" +
            platform::SystemText(made) + "), the global name is the lock");
    return false;
  }
  bool failed = false;
  if (Own(mutex, waitMs, failed)) {
    private_ = mutex;
    held_ = true;
  } else {
    CloseHandle(mutex);
    // Nothing to go by: as Setup always did.
    held_ = failed;
  }
  return true;
}

void OneRunLock::TakeGlobal(unsigned long waitMs, bool administrator) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kLockName);
  if (!mutex) {
    const DWORD error = GetLastError();
    if (administrator) {
      LogLine("One run at a time: " + platform::SystemText(error) +
              " for the global name another account made; this run goes on, holding the "
              "administrators' lock");
      return;
    }
    // Made by a run under another account, whose rights keep us out: it
    // is there, so another run holds it. Any other failure leaves nothing
    // to go by; the run goes on as Setup always did.
    held_ = error != ERROR_ACCESS_DENIED;
    return;
  }
  bool failed = false;
  if (Own(mutex, waitMs, failed)) {
    global_ = mutex;
    held_ = true;
    return;
  }
  CloseHandle(mutex);
  if (administrator) {
    LogLine(failed ? "One run at a time: the global name cannot be waited for; this run goes on"
                   : "One run at a time: another account has held the global name for " +
                         std::to_string(waitMs / 1000) +
                         " s; this run goes on, holding the administrators' lock");
    return;
  }
  // Nothing to go by: as Setup always did.
  held_ = failed;
}

OneRunLock::~OneRunLock() {
  for (void* mutex : {global_, private_}) {
    if (!mutex) continue;
    ReleaseMutex(static_cast<HANDLE>(mutex));
    CloseHandle(static_cast<HANDLE>(mutex));
  }
  if (namespace_) ClosePrivateNamespace(static_cast<HANDLE>(namespace_), 0);
  if (boundary_) DeleteBoundaryDescriptor(static_cast<HANDLE>(boundary_));
}

}  // namespace app
