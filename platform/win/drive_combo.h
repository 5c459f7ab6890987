#pragma once
// The drive combo: a drop-down list of the fixed drives, in the order the
// system reports them, each with its display name and small system icon.
// It keeps the chosen drive as one upper-case letter, also published as the
// "SetupDrive" property (the letter's code) for the test driver.
#include <windows.h>

namespace platform {

// Selects the current directory's drive when it is listed, else the first.
HWND CreateDriveCombo(HWND parent, int x, int y, int width, int height, int id);

// The selected drive's upper-case letter, or 0 when nothing is listed.
wchar_t DriveComboDrive(HWND combo);

// Selects the drive with this letter (either case); a letter without an
// entry leaves the selection as it was.
void SetDriveComboDrive(HWND combo, wchar_t letter);

}  // namespace platform
