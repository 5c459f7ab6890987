#include "app/run_lock.h"

#include <windows.h>

namespace app {

namespace {

// Global\: one name for every session on the PC, so a run under another
// account (a deployment tool's) is seen too.
constexpr wchar_t kLockName[] = L"Global\\Molvenar-Setup-one-run";

}  // namespace

OneRunLock::OneRunLock(unsigned long waitMs) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kLockName);
  if (!mutex) {
    // Made by a run under another account, whose rights keep us out: it
    // is there, so another run holds it. Any other failure leaves nothing
    // to go by; the run goes on as Setup always did.
    held_ = GetLastError() != ERROR_ACCESS_DENIED;
    return;
  }
  // No window is up yet, so the wait keeps nothing from being painted.
  switch (WaitForSingleObject(mutex, waitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its owner ended without letting go
      handle_ = mutex;
      held_ = true;
      return;
    case WAIT_TIMEOUT:
      CloseHandle(mutex);
      return;
    default:
      // Nothing to go by: as Setup always did.
      CloseHandle(mutex);
      held_ = true;
      return;
  }
}

OneRunLock::~OneRunLock() {
  if (!handle_) return;
  ReleaseMutex(static_cast<HANDLE>(handle_));
  CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace app
