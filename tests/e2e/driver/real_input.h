#pragma once
// Input through the system's input queue (SendInput), as a mouse and a
// keyboard give it: the window under the pointer and the window with the
// keyboard focus decide where it goes, not the driver.
#include <windows.h>

#include <string>
#include <vector>

// A left click (two for a double click) at a point of the screen.
std::vector<INPUT> MouseClicks(POINT at, int clicks);
// One key with its modifiers, named as in a scenario: "tab", "shift+tab",
// "enter", "esc", "space", "alt+a", a letter or a digit. Throws SetupError
// for a name it does not know.
std::vector<INPUT> KeyStroke(const std::string& name);
// Sends the events in one piece; throws when the system takes fewer.
void SendEvents(std::vector<INPUT> events);
