#include "app/run_lock.h"

#include <windows.h>

namespace app {

namespace {

// Global\: one name for every session on the PC, so a run under another
// account (a deployment tool's) is seen too.
constexpr wchar_t kLockName[] = L"Global\\Molvenar-Setup-one-run";

}  // namespace

OneRunLock::OneRunLock() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kLockName);
  const DWORD error = GetLastError();
  if (!mutex) {
    // Made by a run under another account, whose rights keep us out: it
    // is there, so another run holds it. Any other failure leaves nothing
    // to go by; the run goes on as Setup always did.
    held_ = error != ERROR_ACCESS_DENIED;
    return;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return;
  }
  handle_ = mutex;
  held_ = true;
}

OneRunLock::~OneRunLock() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace app
