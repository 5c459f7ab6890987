#pragma once
// A plain container window: the form's bottom bar, the page container and
// its pages. It hands the notifications of its controls up to its parent, so
// the form sees every click, and first reflects each command back to the
// control that sent it, so a control can act on its own notifications. A
// command is reflected only by the control's own panel, once.
#include <windows.h>

namespace platform {

enum PanelLook : unsigned {
  kPanelWhite = 0,            // like the form
  kPanelFaceColour = 1 << 0,  // button face, for the bottom bar
  kPanelTopLine = 1 << 1,     // a line along the top edge
};

HWND CreatePanel(HWND parent, int x, int y, int width, int height, unsigned look);

// The message a panel sends to a control with the WM_COMMAND it received from
// it (same wParam and lParam). Standard controls ignore it.
UINT ReflectedCommandMessage();

}  // namespace platform
