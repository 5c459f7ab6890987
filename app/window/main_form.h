#pragma once
// The wizard window frmMain: built from its layout tables, it owns every
// control for the whole run. Event handlers carry the names of the control
// and event they answer.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/steps/install_steps.h"
#include "app/window/form_layout.h"
#include "app/window/progress_bar.h"
#include "platform/http/http_client.h"
#include "platform/win/page_container.h"
#include "platform/win/window_name.h"
#include "platform/zip/zip_extractor.h"
#include "shortcut/shell_link.h"
#include "transfer/engine_payload.h"

namespace app {

// Pages of Notebook1 that the page flow and the steps name.
constexpr int kProxySettingsPage = 3;
constexpr int kInstallMainPage = 4;
constexpr int kDataPage = 5;
constexpr int kInstallDataPage = 6;
constexpr int kEindePage = 7;

class TfrmMain {
 public:
  // Creates the window hidden, with every control, then runs FormCreate.
  TfrmMain();
  ~TfrmMain();
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  HWND Handle() const { return hwnd_; }

  // Keyboard navigation: Tab in the layout's tab order, Enter on the focused
  // button, arrows between radio buttons, access keys. True when handled.
  bool PreTranslateMessage(MSG& msg);

  // Any window of the layout by its name; null for an unknown name.
  HWND Control(std::wstring_view name) const;

  // Closes the window, which ends the program once control is back in the
  // message loop.
  void Close();

  // The controls that the page flow and the installation steps use.
  HWND btCANCEL = nullptr;
  HWND btNEXT = nullptr;
  HWND btFINISH = nullptr;
  platform::PageContainer Notebook1;
  HWND InstallDrive = nullptr;  // drive combo, see drive_combo.h
  HWND rbSERVER = nullptr;
  HWND rbWORKSTATION = nullptr;
  HWND GegevensLocatie = nullptr;  // the directory edit's edit
  HWND ProgressBar = nullptr;      // range 0 to 100
  HWND PROXY_USE = nullptr;
  HWND PROXY_SERVER = nullptr;
  HWND PROXY_POORT = nullptr;  // integer edit, see integer_edit.h

  // The non-visual components. The steps' archives move the progress bar
  // through ProgressFollower.
  platform::HttpClient IdHTTP;
  platform::ZipExtractor ZipMaster;
  shortcut::TShellLink ShellLink;
  transfer::EmbeddedData JvDataEmbedded1;
  ProgressBarFollower ProgressFollower;

  void FormCreate();
  void btNEXTClick();
  void btCANCELClick();
  void btFINISHClick();
  void rbSERVERClick();

  // Last page, Finish in front, Cancel hidden.
  void ShowAbortPage();
  // Whether the close box ends the run now: always, but with /NOCANCEL only
  // on the last pages (Einde, Abort), where it does what Finish does.
  bool MayClose() const;
  // Finish over Next, and only then enabled: a click on Next while it is
  // disabled reaches the window beneath it, and that must not end the run.
  // Next, now beneath, is disabled in turn: of the two only the one in
  // front takes the focus or a key.
  void BringFinishToFront();
  // Next or Finish, whichever covers the other.
  HWND FrontButton() const;

 private:
  // The proxy page's choice, copied into IdHTTP when the box is ticked.
  void ApplyProxySettings();
  // The chosen drive's letter + ":\MOLVENAR\".
  std::string InstallFolder() const;
  // The installation steps behind Next on the proxy and the data pages,
  // with the pages their outcomes lead to (page_flow.cpp).
  StepOutcome InstallProgramStep();
  StepOutcome InstallDataStep();
  StepComponents StepParts();

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void OnCommand(HWND control, WORD code);
  LRESULT OnControlColour(HDC dc, HWND control);
  void OnActivate(bool active);

  void CreateMainWindow(const FormLayout& layout);
  void CreateBar(const FormLayout& layout);
  void CreateImageAndPages(const FormLayout& layout);
  HWND CreateControl(HWND parent, const ControlRow& row, bool startsGroup);
  void NameWindow(HWND hwnd, std::wstring_view name);
  void BindControls();
  void BindEvents();
  void BuildTabOrder(const FormLayout& layout);
  void MoveFocus(bool forward);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HFONT headingFont_ = nullptr;
  int nextId_ = 100;
  platform::WindowNames names_;
  std::map<std::wstring, HWND, std::less<>> controls_;
  std::vector<HWND> redText_;
  std::map<HWND, void (TfrmMain::*)()> clickHandlers_;
  std::vector<HWND> tabOrder_;
  HWND savedFocus_ = nullptr;
};

}  // namespace app
