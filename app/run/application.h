#pragma once
// The application object: its title, its main window, the message loop, the
// one-pass message pump of the installation steps, the screen-wide cursor and
// the report of errors that escape an event handler.
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace app {

// The title is also the caption of the application window, which carries
// the program's taskbar entry.
void SetApplicationTitle(std::string title);
const std::string& ApplicationTitle();

// The application's own window: it owns the main window and stands for the
// program on the taskbar and in Alt+Tab, with the title as its caption. It
// takes no room on the screen; activating, minimising and restoring it act
// on the main window. Made at the first call; DestroyApplicationWindow at
// the end.
HWND ApplicationWindow();
void DestroyApplicationWindow();

// The window of the application's (only) form; null before it exists.
void SetMainWindow(HWND hwnd);
HWND MainWindow();

// Sees each message before it is dispatched; true means it was handled.
using MessageFilter = std::function<bool(MSG&)>;

// Shows the main window (unless `visible` is false: a run with no window
// at all) and processes messages until the application is terminated.
void RunApplication(const MessageFilter& filter, bool visible = true);

// Processes every message already waiting, once, and returns.
void ProcessMessages();

// Ends the message loop once control returns to it.
void TerminateApplication();

// True once the message loop is to end (the close box, Finish): work still
// under way finishes, but nothing new should start.
bool ApplicationTerminating();

// The hourglass over every window of the application while it lives; the
// default cursor again when it goes, whatever way the work ends.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// For WM_SETCURSOR in the application's windows: sets the hourglass and
// gives true while a BusyCursor lives.
bool ApplyBusyCursor();

// The default error display: the message, with a closing period, as the
// run's dialogue shows an escaped error (a box owned by the main window,
// captioned with the title, error icon, one OK; logged).
void ShowException(const std::exception& error);

// Runs an event handler; an error it lets escape is reported and the
// application goes on.
template <typename Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

}  // namespace app
