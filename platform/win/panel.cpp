/*
 * Gives container windows one shared window class whose procedure fills the background, draws an
 * optional top line and sends control messages on to the parent. The look bits travel from
 * CreatePanel to the painting code in the window's GWLP_USERDATA. Forwarding climbs one panel at a
 * time, and the answer from above comes back down as the result.
 */
#include "platform/win/panel.h"

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"SetupPanel";

void PaintPanel(HWND hwnd) {
  PAINTSTRUCT ps;
  // BeginPaint validates the update region, without which WM_PAINT would keep coming, and has a
  // pending background erase done first, so the line lands on top of it.
  HDC dc = BeginPaint(hwnd, &ps);
  const auto look = static_cast<unsigned>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (look & kPanelTopLine) {
    RECT r;
    GetClientRect(hwnd, &r);
    r.bottom = r.top + 1;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      // Panels nest (a page inside the page container), and each hands the
      // command up: only the control's own panel reflects it, so the control
      // hears it once.
      const auto control = reinterpret_cast<HWND>(lp);
      // lp is null for menu and accelerator commands, which have no control to reflect to.
      if (control && GetParent(control) == hwnd)
        SendMessageW(control, ReflectedCommandMessage(), wp, lp);
      return SendMessageW(GetParent(hwnd), msg, wp, lp);
    }
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      // The parent's result must be returned: for the WM_CTLCOLOR messages it is the brush the
      // control paints with.
      return SendMessageW(GetParent(hwnd), msg, wp, lp);
    case WM_ERASEBKGND: {
      const auto look = static_cast<unsigned>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r,
               (look & kPanelFaceColour) ? GetSysColorBrush(COLOR_BTNFACE)
                                         : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    case WM_PAINT:
      PaintPanel(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void RegisterPanelClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

HWND CreatePanel(HWND parent, int x, int y, int width, int height, unsigned look) {
  RegisterPanelClass();
  HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, x, y,
                              width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The look is stored only after creation, so messages handled inside CreateWindowExW read 0,
  // which is kPanelWhite.
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(look));
  return hwnd;
}

UINT ReflectedCommandMessage() {
  static const UINT message = RegisterWindowMessageW(L"SetupReflectedCommand");
  return message;
}

}  // namespace platform
