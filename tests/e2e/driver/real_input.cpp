/*
 * Builds lists of INPUT events for clicks and keystrokes and hands them to the system. MouseClicks
 * and KeyStroke only prepare events, through Mouse and Key; nothing reaches the screen until
 * SendEvents takes the list. KeyStroke strips the modifiers off the front of a name and leaves the
 * last part to KeyCode.
 */
#include "tests/e2e/driver/real_input.h"

#include <cctype>

#include "platform/base/error.h"

using platform::SetupError;

namespace {

INPUT Mouse(DWORD flags, POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the primary screen.
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  // The last pixel maps to the end of the range: on a screen 1080 high, y 1079 gives 65535 and y 0
  // gives 0.
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  // Button events carry the move flag too, so each press and release brings its own position.
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return input;
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

WORD KeyCode(const std::string& name) {
  struct Named {
    const char* name;
    WORD key;
  };
  static const Named kNamed[] = {
      {"tab", VK_TAB},   {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"space", VK_SPACE},
      {"left", VK_LEFT}, {"right", VK_RIGHT},  {"up", VK_UP},      {"down", VK_DOWN},
  };
  for (const Named& named : kNamed)
    if (name == named.name) return named.key;
  // The virtual-key code of a letter or digit is its upper-case ASCII code, so "a" gives 0x41.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
  throw SetupError("no key named " + name);
}

}  // namespace

std::vector<INPUT> MouseClicks(POINT at, int clicks) {
  std::vector<INPUT> events{Mouse(0, at)};
  for (int i = 0; i < clicks; ++i) {
    events.push_back(Mouse(MOUSEEVENTF_LEFTDOWN, at));
    events.push_back(Mouse(MOUSEEVENTF_LEFTUP, at));
  }
  return events;
}

std::vector<INPUT> KeyStroke(const std::string& name) {
  std::vector<WORD> modifiers;
  std::string rest = name;
  // A plus at the very end is no separator: "ctrl+" stays whole and KeyCode refuses it.
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    const std::string modifier = rest.substr(0, plus);
    if (modifier == "shift")
      modifiers.push_back(VK_SHIFT);
    else if (modifier == "alt")
      modifiers.push_back(VK_MENU);
    else if (modifier == "ctrl")
      modifiers.push_back(VK_CONTROL);
    else
      throw SetupError("no modifier named " + modifier);
    rest = rest.substr(plus + 1);
  }
  const WORD key = KeyCode(rest);
  std::vector<INPUT> events;
  for (WORD modifier : modifiers) events.push_back(Key(modifier, false));
  events.push_back(Key(key, false));
  events.push_back(Key(key, true));
  // Modifiers are released in reverse order, after the key: ctrl+shift+a ends with a up, shift up,
  // ctrl up. Without these events they would stay held for later input.
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) events.push_back(Key(*m, true));
  return events;
}

void SendEvents(std::vector<INPUT> events) {
  const UINT sent = SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
  if (sent != events.size())
    throw SetupError("the system took " + std::to_string(sent) + " of " +
                     std::to_string(events.size()) + " input events");
}
