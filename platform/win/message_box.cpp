/*
 * Asks a Yes/No question in a dialog built at run time, and shows plain messages through the
 * system box. AskYesNo starts a modal dialog from an empty template and hands it a state record on
 * its own stack. The dialog procedure fills the window from that record, then asks the caller for
 * the caption. The font and any exception travel back in the same record, to be released and
 * rethrown once the dialog has ended.
 */
#include "platform/win/message_box.h"

#include <algorithm>
#include <exception>

#include "platform/base/utf.h"

namespace platform {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kTextId = 100;

// Shared by AskYesNo and the dialog procedure. The pointers are borrowed from the caller, which is
// enough because the modal call returns only after the dialog has ended.
struct DialogState {
  const ConfirmTexts* texts;
  const std::function<std::wstring()>* caption;
  DefaultAnswer byDefault;
  HFONT font = nullptr;
  std::exception_ptr error;
};

HWND AddControl(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
                const RECT& r, HFONT font) {
  HWND hwnd =
      CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

// The font must be selected before measuring, or the size would be that of another font.
// DT_CALCRECT draws nothing and only fills in the rectangle; lines wrap at half the screen width.
RECT MeasureText(HWND dialog, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return r;
}

// Icon at the left, the message beside it, Yes and No centred below.
void Build(HWND dialog, DialogState& state) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The controls use this font without owning it, so it has to outlive them; AskYesNo deletes it
  // after the dialog is gone.
  state.font = CreateFontIndirectW(&metrics.lfMessageFont);

  const RECT iconBox{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
  HWND icon = AddControl(dialog, L"STATIC", nullptr, SS_ICON, -1, iconBox, state.font);
  SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);

  const RECT size = MeasureText(dialog, state.font, state.texts->message);
  const int textLeft = iconBox.right + kMargin;
  const RECT textBox{textLeft, kMargin, textLeft + size.right, kMargin + size.bottom};
  // SS_NOPREFIX matches DT_NOPREFIX in the measuring, so an ampersand is shown as it is and the
  // measured size fits.
  AddControl(dialog, L"STATIC", state.texts->message.c_str(), SS_LEFT | SS_NOPREFIX, kTextId,
             textBox, state.font);

  const int buttonsWidth = 2 * kButtonWidth + kButtonGap;
  // The wider of the text row and the button row decides. A message 100 wide and 20 high ends at
  // 164 and needs 180, but the buttons need 158 + 32 = 190, so the client is 190 wide. The icon is
  // taller than that text, so the buttons start at 48 + 16 = 64.
  const int clientWidth = std::max<int>(textBox.right + kMargin, buttonsWidth + 2 * kMargin);
  const int buttonTop = std::max<int>(textBox.bottom, iconBox.bottom) + kMargin;
  const int yesLeft = (clientWidth - buttonsWidth) / 2;
  const bool yesByDefault = state.byDefault == DefaultAnswer::kYes;
  // WS_GROUP stands on Yes only, so No belongs to the same group and the arrow keys move between
  // them.
  HWND yes = AddControl(
      dialog, L"BUTTON", state.texts->yes.c_str(),
      (yesByDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_GROUP, IDYES,
      {yesLeft, buttonTop, yesLeft + kButtonWidth, buttonTop + kButtonHeight}, state.font);
  const int noLeft = yesLeft + kButtonWidth + kButtonGap;
  HWND no =
      AddControl(dialog, L"BUTTON", state.texts->no.c_str(),
                 (yesByDefault ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON) | WS_TABSTOP, IDNO,
                 {noLeft, buttonTop, noLeft + kButtonWidth, buttonTop + kButtonHeight}, state.font);
  // The button style gives the look; this tells the dialog which id Enter stands for.
  SendMessageW(dialog, DM_SETDEFID, yesByDefault ? IDYES : IDNO, 0);

  RECT frame{0, 0, clientWidth, buttonTop + kButtonHeight + kMargin};
  // The layout is in client pixels, while SetWindowPos wants the outer size with caption and
  // border.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  SetFocus(yesByDefault ? yes : no);
}

INT_PTR CALLBACK ConfirmProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto& state = *reinterpret_cast<DialogState*>(lp);
      Build(dialog, state);
      try {
        SetWindowTextW(dialog, (*state.caption)().c_str());
      } catch (...) {
        // An exception must not unwind through the system's dialog code, so it is kept here and
        // the dialog is ended.
        state.error = std::current_exception();
        EndDialog(dialog, IDNO);
      }
      return FALSE;  // focus is already on the default button
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDYES:
          EndDialog(dialog, IDYES);
          return TRUE;
        case IDNO:
        case IDCANCEL:  // Escape and the close box
          EndDialog(dialog, IDNO);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// An empty template: the controls are made in WM_INITDIALOG, measured in
// pixels against the message font.
struct alignas(DWORD) EmptyTemplate {
  // The three words must follow the header directly. Left at zero they mean no menu, the standard
  // dialog class and an empty title.
  DLGTEMPLATE header;
  WORD menu, windowClass, title;
};

}  // namespace

bool AskYesNo(HWND owner, const ConfirmTexts& texts, const std::function<std::wstring()>& caption,
              DefaultAnswer byDefault) {
  EmptyTemplate tpl{};
  tpl.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DialogState state{&texts, &caption, byDefault, nullptr, nullptr};
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.header, owner,
                                                 ConfirmProc, reinterpret_cast<LPARAM>(&state));
  // The font is deleted before the rethrow, so it is released on both ways out.
  if (state.font) DeleteObject(state.font);
  if (state.error) std::rethrow_exception(state.error);
  // A dialog that could not be made returns 0 or -1, which counts as No.
  return answer == IDYES;
}

int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
  // The widened strings are temporaries that live until MessageBoxW returns.
  return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

}  // namespace platform
