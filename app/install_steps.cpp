// The two installation steps behind Next. They run on the window's thread
// inside btNEXTClick and may use every control of the form, ProcessMessages
// and BusyCursor (app/application.h), ShowErrorMessage and ShowAbortPage.
#include "app/main_form.h"

// Leaves the page as it is, so Next moves on from the proxy page.
void TfrmMain::InstallProgramStep() {}

StepOutcome TfrmMain::InstallDataStep() { return StepOutcome::MoveOn; }
