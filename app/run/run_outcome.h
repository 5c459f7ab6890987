#pragma once

namespace app {
// How the run ends, as the exit code a script reads.
enum ExitCode : int {
  kExitInstalled = 0,       // the Einde page was reached, nothing left out
  kExitRefused = 1,         // the command line was refused, or /ALLUSERS without the rights
  kExitCancelled = 2,       // Cancel answered Yes, or closed before Einde without a failure
  kExitProgramFailed = 3,   // main.zip, upgrade.zip or the engine's deployment
  kExitDataFailed = 4,      // data.zip, or the data location refused
  kExitShortcutFailed = 5,  // the desktop shortcut, or no desktop folder for it
  kExitTryLater = 6,        // files in use, or another run of Setup going: nothing changed
};

class RunOutcome {
 public:
  // Cancel answered Yes: wins over anything that follows or went before.
  void Cancelled() { cancelled_ = true; }
  // A failure that ends the installation; the first one is kept.
  void Failed(ExitCode code) {
    if (failure_ == kExitInstalled) failure_ = code;
  }
  // A refusal the user may still put right on the same page (a data
  // location): it counts only while no later try replaces or clears it.
  void Refused(ExitCode code) { refusal_ = code; }
  void ClearRefusal() { refusal_ = kExitInstalled; }
  // A part left out of an installation that still reaches the Einde page
  // (no desktop folder for the shortcut): the run does not count as
  // installed.
  void LeftOut(ExitCode code) {
    if (leftOut_ == kExitInstalled) leftOut_ = code;
  }

  ExitCode Code(bool onEindePage) const;

 private:
  bool cancelled_ = false;
  ExitCode failure_ = kExitInstalled;
  ExitCode refusal_ = kExitInstalled;
  ExitCode leftOut_ = kExitInstalled;
};

// The run's one outcome.
RunOutcome& Outcome();

}  // namespace app
