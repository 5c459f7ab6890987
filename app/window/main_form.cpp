// The wizard window: built from the layout table, its window procedure and
// its keyboard navigation. What the buttons do is the page flow's.
#include "app/window/main_form.h"

#include <commctrl.h>

#include <algorithm>

#include "app/run/application.h"
#include "platform/win/directory_edit.h"
#include "platform/win/drive_combo.h"
#include "platform/win/integer_edit.h"
#include "platform/win/panel.h"
#include "platform/win/window_text.h"
#include "transfer/extract.h"

using platform::BringToFront;
using platform::CreateDirectoryEdit;
using platform::CreateDriveCombo;
using platform::CreateIntegerEdit;
using platform::CreatePanel;
using platform::DirectoryEditWindows;
using platform::PageContainer;
using platform::SetDriveComboDrive;

namespace app {

namespace {

constexpr wchar_t kClassName[] = L"TfrmMain";
// A fixed dialog frame: no sizing border, no minimise or maximise box.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr int kProgressMax = 100;

// A negative height asks for the height of the characters without the leading above them. At 96
// dpi, -11 gives 8 pt (8 * 96 / 72 = 10.7) and -13 gives 10 pt (13.3). The caller owns the font.
HFONT MakeTahoma(int height, int weight) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// The size the text takes in this font: on one line, or wrapped within
// wrapWidth when that is given.
SIZE TextSize(HFONT font, const wchar_t* text, int wrapWidth) {
  // The screen's device context serves for measuring, since the control does not exist yet.
  // DT_CALCRECT draws nothing and only sets r. The old font goes back before the release, so that
  // the context does not hold on to ours.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, wrapWidth, 0};
  DrawTextW(dc, text, -1, &r, DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// The id travels in the menu parameter, which Windows reads as the control's id for a child
// window. WS_VISIBLE on a control does not show it while the page that holds it is hidden.
HWND CreateChild(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent,
                 int x, int y, int width, int height, int id) {
  return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// Centres on the primary screen, taskbar included. A 600 by 420 window on 1920 by 1080 gets left
// 660 and top 330, so the result is {660, 330, 1260, 750}.
RECT CentredOnScreen(int width, int height) {
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return {x, y, x + width, y + height};
}

// Radio buttons and check boxes share the BUTTON class, so the class name alone is not enough and
// the type bits decide. A null handle, as when nothing has the focus, gives false.
bool IsPushButton(HWND hwnd) {
  wchar_t cls[16];
  if (!hwnd || !GetClassNameW(hwnd, cls, 16) || lstrcmpiW(cls, L"BUTTON") != 0) return false;
  const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// IsWindowVisible also looks at the parents, so a control on a hidden page fails here. That is
// what lets one tab list serve all pages.
bool CanTakeFocus(HWND hwnd) {
  return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
         (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP);
}

// The high bit of the state marks a key that is down, which makes the returned SHORT negative.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

// The order matters: labels are measured with the fonts, so these come first; BindControls needs
// every window created and named; the click table and the tab order are built from the handles;
// FormCreate then sets the starting state through them.
TfrmMain::TfrmMain() : JvDataEmbedded1(transfer::EmbeddedData::FromProgramResource()) {
  const FormLayout& layout = MainFormLayout();
  font_ = MakeTahoma(-11, FW_NORMAL);
  headingFont_ = MakeTahoma(-13, FW_BOLD);
  CreateMainWindow(layout);

  CreateBar(layout);
  CreateImageAndPages(layout);
  Notebook1.SetPageIndex(layout.storedPageIndex);

  BindControls();
  // Finish lies beneath Next until it is brought to front (page_flow.cpp).
  EnableWindow(btFINISH, FALSE);
  BindEvents();
  BuildTabOrder(layout);
  FormCreate();
}

TfrmMain::~TfrmMain() {
  // The window goes before the fonts, because its controls use them until they are destroyed.
  // IsWindow covers a window that is already gone.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  DeleteObject(font_);
  DeleteObject(headingFont_);
}

void TfrmMain::CreateMainWindow(const FormLayout& layout) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);

  // The layout gives the client area, so the frame and caption are added around it. The adjusted
  // rectangle has negative left and top, hence the subtractions for width and height.
  RECT frame{0, 0, layout.clientWidth, layout.clientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const RECT at = CentredOnScreen(frame.right - frame.left, frame.bottom - frame.top);
  // The result is not stored: `this` goes along as the creation parameter, and WindowProc sets
  // hwnd_ from it before this call returns. The style lacks WS_VISIBLE, so the window starts
  // hidden.
  CreateWindowExW(kExStyle, kClassName, layout.caption, kStyle, at.left, at.top, at.right - at.left,
                  at.bottom - at.top, ApplicationWindow(), nullptr, wc.hInstance, this);
  NameWindow(hwnd_, L"frmMain");
}

void TfrmMain::CreateBar(const FormLayout& layout) {
  const AreaLayout& bar = layout.bar;
  HWND speedBar = CreatePanel(hwnd_, bar.left, bar.top, bar.width, bar.height,
                              platform::kPanelFaceColour | platform::kPanelTopLine);
  NameWindow(speedBar, bar.name);
  // Windows puts a new child beneath its siblings, so creation alone would leave btFINISH over
  // btNEXT. Raising the buttons in row order afterwards ends with btNEXT on top.
  for (const ControlRow& row : layout.barButtons) CreateControl(speedBar, row, true);
  // A later child lies over an earlier one.
  for (const ControlRow& row : layout.barButtons) BringToFront(Control(row.name));
}

void TfrmMain::CreateImageAndPages(const FormLayout& layout) {
  const AreaLayout& image = layout.image;
  NameWindow(CreateChild(L"STATIC", L"", 0, 0, hwnd_, image.left, image.top, image.width,
                         image.height, nextId_++),
             image.name);

  const AreaLayout& notebook = layout.notebook;
  Notebook1 = PageContainer(CreatePanel(hwnd_, notebook.left, notebook.top, notebook.width,
                                        notebook.height, platform::kPanelWhite));
  NameWindow(Notebook1.Handle(), notebook.name);
  for (const PageLayout& page : layout.pages) {
    HWND pageWindow = Notebook1.AddPage();
    NameWindow(pageWindow, page.name);
    // Radio buttons that follow each other form one group.
    const ControlRow* previous = nullptr;
    for (const ControlRow& row : page.controls) {
      // Automatic radio buttons clear each other only within a group. rbNEDERLANDS follows a label
      // and starts one with WS_GROUP; rbFRANS follows a radio button and joins it. Any other row
      // in between would split the group.
      const bool continuesGroup = previous && previous->kind == ControlKind::kRadioButton &&
                                  row.kind == ControlKind::kRadioButton;
      CreateControl(pageWindow, row, !continuesGroup);
      previous = &row;
    }
  }
}

HWND TfrmMain::CreateControl(HWND parent, const ControlRow& row, bool startsGroup) {
  const int id = nextId_;
  nextId_ += 2;  // the directory edit's button takes the second
  HFONT font = (row.settings & kHeadingFont) ? headingFont_ : font_;
  int width = row.width;
  int height = row.height;
  HWND hwnd = nullptr;
  switch (row.kind) {
    case ControlKind::kLabel: {
      DWORD style = SS_LEFT;
      // A wrapping label keeps its width and takes its height from the text; a plain one takes
      // both. The font measured with must be the one set at the end, or the text would be cut off.
      if (row.settings & kWrapToWidth) {
        height = TextSize(font, row.text, width).cy;
      } else if (!(row.settings & kFixedBox)) {
        const SIZE size = TextSize(font, row.text, 0);
        width = size.cx;
        height = size.cy;
        style = SS_LEFTNOWORDWRAP;
      }
      hwnd =
          CreateChild(L"STATIC", row.text, style, 0, parent, row.left, row.top, width, height, id);
      // A static control stores no text colour of its own, so OnControlColour looks the handle up
      // in this list at each paint.
      if (row.settings & kRedText) redText_.push_back(hwnd);
      break;
    }
    case ControlKind::kPushButton:
      // The two buttons at 456, 8 overlap; WS_CLIPSIBLINGS keeps the lower one from painting over
      // the upper.
      hwnd =
          CreateChild(L"BUTTON", row.text, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS,
                      0, parent, row.left, row.top, width, height, id);
      break;
    case ControlKind::kRadioButton:
      hwnd = CreateChild(L"BUTTON", row.text,
                         BS_AUTORADIOBUTTON | (startsGroup ? WS_GROUP : 0) |
                             ((row.settings & kTabStop) ? WS_TABSTOP : 0),
                         0, parent, row.left, row.top, width, height, id);
      if (row.settings & kSelected) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::kCheckBox:
      hwnd = CreateChild(L"BUTTON", row.text, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0, parent,
                         row.left, row.top, width, height, id);
      if (row.settings & kSelected) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::kEdit:
      hwnd = CreateChild(L"EDIT", row.text, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
                         WS_EX_CLIENTEDGE, parent, row.left, row.top, width, height, id);
      break;
    case ControlKind::kIntegerEdit:
      hwnd = CreateIntegerEdit(parent, row.left, row.top, width, height, id);
      break;
    case ControlKind::kDriveCombo:
      hwnd = CreateDriveCombo(parent, row.left, row.top, width, height, id);
      break;
    case ControlKind::kDirectoryEdit: {
      // This kind makes two windows, and only the edit reaches the shared font and naming steps
      // below. The button gets both here, under a name such as GegevensLocatie.Button.
      const DirectoryEditWindows windows =
          CreateDirectoryEdit(parent, row.left, row.top, width, height, id, row.text);
      hwnd = windows.edit;
      SendMessageW(windows.button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      NameWindow(windows.button, std::wstring(row.name) + L".Button");
      break;
    }
    case ControlKind::kProgressBar:
      hwnd = CreateChild(PROGRESS_CLASSW, L"", WS_GROUP, 0, parent, row.left, row.top, width,
                         height, id);
      SendMessageW(hwnd, PBM_SETRANGE32, 0, kProgressMax);
      break;
  }
  // The control borrows the font and does not own it, so one font serves many controls and must
  // outlive them.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  NameWindow(hwnd, row.name);
  return hwnd;
}

void TfrmMain::NameWindow(HWND hwnd, std::wstring_view name) {
  names_.Name(hwnd, name);
  // emplace does not overwrite, so names must be unique across the whole form, pages included: a
  // second window under a used name would not replace the first.
  controls_.emplace(std::wstring(name), hwnd);
}

// An unknown name gives null and no error, so a misspelt one shows up only where the handle is
// used.
HWND TfrmMain::Control(std::wstring_view name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

void TfrmMain::BindControls() {
  btCANCEL = Control(L"btCANCEL");
  btNEXT = Control(L"btNEXT");
  btFINISH = Control(L"btFINISH");
  InstallDrive = Control(L"InstallDrive");
  rbSERVER = Control(L"rbSERVER");
  rbWORKSTATION = Control(L"rbWORKSTATION");
  GegevensLocatie = Control(L"GegevensLocatie");
  ProgressBar = Control(L"ProgressBar");
  PROXY_USE = Control(L"PROXY_USE");
  PROXY_SERVER = Control(L"PROXY_SERVER");
  PROXY_POORT = Control(L"PROXY_POORT");
}

void TfrmMain::BindEvents() {
  // Handlers take no arguments, so the one shared by both radio buttons is not told which was
  // clicked. A control without an entry, such as PROXY_USE, has its clicks ignored.
  clickHandlers_ = {
      {btNEXT, &TfrmMain::btNEXTClick},          {btCANCEL, &TfrmMain::btCANCELClick},
      {btFINISH, &TfrmMain::btFINISHClick},      {rbSERVER, &TfrmMain::rbSERVERClick},
      {rbWORKSTATION, &TfrmMain::rbSERVERClick},
  };
  ProgressFollower.bar = ProgressBar;
  transfer::ConfigureZipMaster(ZipMaster);
  // Repaint and keep Cancel and the close box alive while an archive is
  // fetched and while it unpacks.
  IdHTTP.ProcessMessages = ProcessMessages;
  ZipMaster.ProcessMessages = ProcessMessages;
}

// The bar comes first, then the pages; within each, the layout's tab order.
void TfrmMain::BuildTabOrder(const FormLayout& layout) {
  // The rows are copied, so sorting leaves the layout's child order alone. The bar's orders 2, 0,
  // 1 turn into btCANCEL, btNEXT, btFINISH; labels drop out through kNoTabOrder.
  auto addInOrder = [this](std::vector<ControlRow> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const ControlRow& r) { return r.tabOrder == kNoTabOrder; }),
               rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const ControlRow& a, const ControlRow& b) {
      return a.tabOrder < b.tabOrder;
    });
    for (const ControlRow& row : rows) tabOrder_.push_back(Control(row.name));
  };
  addInOrder(layout.barButtons);
  for (const PageLayout& page : layout.pages) addInOrder(page.controls);
}

void TfrmMain::FormCreate() {
  // Replaces the stored page, so the wizard opens on Start and the language page at index 0 is
  // passed over.
  Notebook1.SetPageIndex(1);
  SetDriveComboDrive(InstallDrive, L'C');
}

LRESULT CALLBACK TfrmMain::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE carries the form's pointer. Messages that come before it, such as
  // WM_GETMINMAXINFO, find no form and get the default treatment.
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TfrmMain*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
  return form->HandleMessage(msg, wp, lp);
}

LRESULT TfrmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (lp != 0) OnCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
      return 0;  // Enter and Escape reach here as IDOK and IDCANCEL; no button answers them
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_SETCURSOR:
      // TRUE stops Windows from putting the class's arrow back over the busy cursor.
      if (ApplyBusyCursor()) return TRUE;
      break;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wp) != WA_INACTIVE);
      // The default handling would give the focus to the window itself and undo what OnActivate
      // has just restored.
      return 0;
    case WM_CLOSE:
      if (MayClose()) Close();
      // Returning here, also when closing is refused, keeps the default handling from destroying
      // the window.
      return 0;
    case WM_DESTROY:
      names_.Release();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Mouse clicks, BM_CLICK from the Enter key and the silent run's walker all arrive here as
// BN_CLICKED. Other notifications, such as an edit's changes, are dropped.
void TfrmMain::OnCommand(HWND control, WORD code) {
  if (code != BN_CLICKED) return;
  const auto bound = clickHandlers_.find(control);
  if (bound == clickHandlers_.end()) return;
  RunHandler([this, handler = bound->second] { (this->*handler)(); });
}

LRESULT TfrmMain::OnControlColour(HDC dc, HWND control) {
  // The text's background and the returned brush must match, or the text would stand in a box of
  // another colour. A stock brush needs no deleting.
  SetBkColor(dc, RGB(255, 255, 255));
  const bool red = std::find(redText_.begin(), redText_.end(), control) != redText_.end();
  SetTextColor(dc, red ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// The window is not a dialog, so it keeps its own place of the keyboard
// focus while another window is active.
void TfrmMain::OnActivate(bool active) {
  if (!active) {
    HWND focus = GetFocus();
    // Only a control of this window is remembered; any other focus leaves the earlier one in
    // place.
    if (focus && IsChild(hwnd_, focus)) savedFocus_ = focus;
    return;
  }
  // The page may have changed while the window was inactive, which hides the saved control. The
  // focus then goes to the window first, so that MoveFocus finds no current entry and starts at
  // the front of the list.
  if (savedFocus_ && IsWindow(savedFocus_) && IsWindowVisible(savedFocus_)) {
    SetFocus(savedFocus_);
  } else {
    SetFocus(hwnd_);
    MoveFocus(true);
  }
}

// Ends the application without asking MayClose; WM_CLOSE asks before it calls this, while the
// silent run's walker calls it directly.
void TfrmMain::Close() { TerminateApplication(); }

bool TfrmMain::PreTranslateMessage(MSG& msg) {
  // Messages for windows outside the form are left to the caller. True means the message has been
  // dealt with and must not be dispatched again.
  if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN) {
    if (msg.wParam == VK_TAB && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
      MoveFocus(!KeyDown(VK_SHIFT));
      return true;
    }
    // Without this, Enter would end as IDOK in WM_COMMAND, where it does nothing.
    if (msg.wParam == VK_RETURN && IsPushButton(GetFocus())) {
      SendMessageW(GetFocus(), BM_CLICK, 0, 0);
      return true;
    }
  }
  // Arrows between radio buttons and access keys, as in a dialog.
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

// Tab follows the layout's tab order, which is not the stacking order: the
// bar's buttons are stacked for their shared place.
void TfrmMain::MoveFocus(bool forward) {
  if (tabOrder_.empty()) return;
  HWND focus = GetFocus();
  const auto count = static_cast<int>(tabOrder_.size());
  // With no current entry, forward starts before the first and backward after the last, so the
  // first step lands on an end of the list.
  int at = forward ? -1 : count;
  for (int i = 0; i < count; ++i) {
    // IsChild covers a control whose inner window holds the focus, as a combo box's can.
    if (tabOrder_[i] == focus || IsChild(tabOrder_[i], focus)) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    // The remainder can be negative in C++, hence the second count. With 12 entries, back from 0
    // gives -1, then 11. If no entry can take the focus, the loop ends and it stays where it was.
    const int i = ((at + (forward ? step : -step)) % count + count) % count;
    HWND next = tabOrder_[i];
    if (!CanTakeFocus(next)) continue;
    SetFocus(next);
    // Edits report DLGC_HASSETSEL and have their whole text selected, as Tab does in a dialog.
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
      SendMessageW(next, EM_SETSEL, 0, -1);
    return;
  }
}

}  // namespace app
