#pragma once
// The wizard window's stored layout: positions and sizes in pixels at 96 dpi,
// each within its container; texts exactly as shown.
#include <vector>

namespace app {

enum class ControlKind {
  kLabel,
  kPushButton,
  kRadioButton,
  kCheckBox,
  kEdit,
  kIntegerEdit,
  kDriveCombo,
  kDirectoryEdit,
  kProgressBar,
};

enum ControlSetting : unsigned {
  kPlain = 0,
  kHeadingFont = 1u << 0,  // Tahoma 10 pt bold
  kFixedBox = 1u << 1,     // keeps its size and wraps its text within it
  kWrapToWidth = 1u << 2,  // keeps its width, wraps; the height follows the text
  kRedText = 1u << 3,
  kSelected = 1u << 4,  // radio button chosen, check box ticked
  kTabStop = 1u << 5,   // radio button reached by Tab
};

constexpr int kNoTabOrder = -1;

struct ControlRow {
  ControlKind kind;
  const wchar_t* name;
  int left, top, width, height;  // a label without kFixedBox sizes itself to its text
  const wchar_t* text;
  unsigned settings;
  int tabOrder;
};

struct PageLayout {
  const wchar_t* name;
  std::vector<ControlRow> controls;  // in child order
};

struct AreaLayout {
  const wchar_t* name;
  int left, top, width, height;
};

struct FormLayout {
  const wchar_t* caption;
  int clientWidth, clientHeight;
  AreaLayout bar, image, notebook;     // the three areas, in this order
  std::vector<ControlRow> barButtons;  // in child order
  std::vector<PageLayout> pages;       // in index order
  int storedPageIndex;
};

const FormLayout& MainFormLayout();

}  // namespace app
