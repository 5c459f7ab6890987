/*
 * Turns an archive's fetch and unpack callbacks into messages to the bar window, which itself
 * holds range and position.
 */
#include "app/window/progress_bar.h"

#include <commctrl.h>

namespace app {

// A length of zero or less keeps the earlier range, to which the control clamps later positions.
void ProgressBarFollower::FetchLength(int32_t length) {
  if (length > 0) SendMessageW(bar, PBM_SETRANGE32, 0, length);
}

void ProgressBarFollower::FetchProgress(int32_t received) {
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(received), 0);
}

// Empties the bar but leaves its range.
void ProgressBarFollower::FetchBodyEnded() { SendMessageW(bar, PBM_SETPOS, 0, 0); }

void ProgressBarFollower::UnpackProgress(int32_t perCent) {
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(perCent), 0);
}

}  // namespace app
