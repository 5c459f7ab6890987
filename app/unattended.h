#pragma once
// Setup run from a command line: the pages filled in as the options give
// them and, in the silent modes, walked by themselves with the clicks a user
// makes, through the same handlers.
#include <windows.h>

#include <string>

#include "app/command_line.h"

class TfrmMain;

// The options of this run; before the window is made.
void UseCommandLine(const SetupOptions& options);
RunMode CurrentRunMode();
// In the silent modes the steps show no question and no error box: their
// errors go to the log and the exit code.
bool StepsAskNothing();

// The command line's refusal: in the log, and in a box unless very silent.
void ReportCommandLineRefusal(const CommandLineRefusal& refusal);

// The pages as the options fill them in. False, with the refusal logged
// and shown as the mode allows, when /DRIVE names a drive the Locatie page
// does not offer.
bool FillInPages(TfrmMain& form);

// What the program step writes into the data location: /DATADIR, or the
// installation folder.
std::string StartingDataLocation(const std::string& installFolder);

// The question whether an existing data set may be replaced by an empty
// one: asked of the user, or in the silent modes answered by /REPLACEDATA.
// A No in the silent modes goes on with the data set that is there.
bool MayReplaceData(const std::string& question, const std::string& existingDataSet);

// Walks the pages of a silent run: Next while it is in front and enabled,
// Finish at the end or on the abort page. Acts only between the user's own
// actions: never while a handler runs or a box is open.
class PageWalker {
 public:
  explicit PageWalker(TfrmMain& form);
  ~PageWalker();
  PageWalker(const PageWalker&) = delete;
  PageWalker& operator=(const PageWalker&) = delete;

 private:
  static void CALLBACK OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  void Step();
  void Click(HWND button);

  TfrmMain& form_;
  bool acting_ = false;
  bool done_ = false;
  int dataPageTries_ = 0;
};
