#pragma once
// Setup run from a command line: the pages filled in as the options give
// them and, in the silent modes, walked by themselves with the clicks a user
// makes, through the same handlers.
#include <windows.h>

#include <set>

#include "app/run/user_dialogue.h"

namespace app {

class TfrmMain;

// The pages as the options fill them in. False, with the refusal logged
// and shown as the mode allows, when /DRIVE names a drive the Locatie page
// does not offer.
bool FillInPages(TfrmMain& form);

// Walks the pages of a silent run: Next while it is in front and enabled,
// Finish at the end or on the abort page. A page it has left once and is
// brought back to ends the run there, with that step's exit code; only the
// data page is tried once more, with a data set the data step kept. Acts
// only between the user's own actions: never while a handler runs or a box
// is open.
class PageWalker : public PagesInOtherHands {
 public:
  explicit PageWalker(TfrmMain& form);
  ~PageWalker() override;
  PageWalker(const PageWalker&) = delete;
  PageWalker& operator=(const PageWalker&) = delete;

 private:
  static void CALLBACK OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  void Step();
  void Click(HWND button);
  bool WithKeptDataSet();
  void EndBroughtBack(int page);

  TfrmMain& form_;
  bool acting_ = false;
  bool done_ = false;
  // The pages Next was clicked on.
  std::set<int> pagesLeft_;
};

}  // namespace app
