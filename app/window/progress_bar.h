#pragma once
// The wizard's progress bar following an archive: the body's bytes while it
// is fetched, the ZIP component's total progress while it unpacks. Only a
// body of announced length sets the range; the range then stays for the
// unpacking that follows.
#include <windows.h>

#include "transfer/archive_road.h"

namespace app {

class ProgressBarFollower : public transfer::ArchiveEvents {
 public:
  // The bar's window; none until the form has made it.
  HWND bar = nullptr;

  void FetchLength(int32_t length) override;
  void FetchProgress(int32_t received) override;
  void FetchBodyEnded() override;
  void UnpackProgress(int32_t perCent) override;
};

}  // namespace app
