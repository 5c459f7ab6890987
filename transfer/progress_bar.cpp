/*
 * Makes the handlers that turn HTTP work events and unzip percentages into progress bar messages.
 * Each captures only the window handle, so range and position live in the control itself.
 * SendMessageW returns once the control has handled the message, so a handler holds up its caller
 * until then.
 */
#include "transfer/progress_bar.h"

#include <commctrl.h>

using platform::HttpClient;

namespace transfer {

HttpClient::WorkBeginEvent IdHTTPWorkBegin(HWND progressBar) {
  return [progressBar](HttpClient&, int, int32_t workCountMax) {
    // A maximum of zero or less leaves the previous range in place.
    if (workCountMax > 0) SendMessageW(progressBar, PBM_SETRANGE32, 0, workCountMax);
  };
}

HttpClient::WorkEvent IdHTTPWork(HWND progressBar) {
  return [progressBar](HttpClient&, int, int32_t workCount) {
    SendMessageW(progressBar, PBM_SETPOS, static_cast<WPARAM>(workCount), 0);
  };
}

HttpClient::WorkEndEvent IdHTTPWorkEnd(HWND progressBar) {
  return [progressBar](HttpClient&, int) { SendMessageW(progressBar, PBM_SETPOS, 0, 0); };
}

platform::ZipExtractor::TotalProgressEvent ZipMasterTotalProgress(HWND progressBar) {
  return [progressBar](platform::ZipExtractor&, int64_t, int32_t perCent) {
    SendMessageW(progressBar, PBM_SETPOS, static_cast<WPARAM>(perCent), 0);
  };
}

}  // namespace transfer
