#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/win/drive_combo.h"
#include "tests/win/controls/test_window.h"

using platform::CreateDriveCombo;
using platform::DriveComboDrive;
using platform::SetDriveComboDrive;

namespace {

// The fixed drives of the test prefix, in the order the system reports
// them: C: (drive_c), D: (mapped by scripts/test before the Wine server
// starts) and Z: (the Unix root). Written out rather than asked of the
// system, so that a list that left a drive out or took in another kind
// would show.
const std::vector<wchar_t> kFixedDrives = {L'C', L'D', L'Z'};

wchar_t PublishedDrive(HWND combo) {
  return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(GetPropW(combo, L"SetupDrive")));
}

std::wstring ItemText(HWND combo, int index) {
  wchar_t text[MAX_PATH] = L"";
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  SendMessageW(combo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

class DriveComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_ = kFixedDrives;
    combo_ = CreateDriveCombo(host_.Handle(), 0, 0, 313, 22, 1);
    ASSERT_NE(combo_, nullptr);
  }

  TestWindow host_;
  std::vector<wchar_t> drives_;
  HWND combo_ = nullptr;
};

TEST_F(DriveComboTest, ListsTheFixedDrivesInSystemOrderWithTheirLetters) {
  const int count = static_cast<int>(SendMessageW(combo_, CB_GETCOUNT, 0, 0));
  ASSERT_EQ(count, static_cast<int>(drives_.size()));
  for (int i = 0; i < count; ++i) {
    const std::wstring tag = std::wstring(L"(") + drives_[i] + L":)";
    EXPECT_NE(ItemText(combo_, i).find(tag), std::wstring::npos) << "entry " << i;
    SendMessageW(combo_, CB_SETCURSEL, i, 0);
    EXPECT_EQ(DriveComboDrive(combo_), drives_[i]);
  }
}

TEST_F(DriveComboTest, SettingALetterSelectsItsDriveInUpperCase) {
  for (wchar_t letter : drives_) {
    SetDriveComboDrive(combo_, static_cast<wchar_t>(towlower(letter)));
    EXPECT_EQ(DriveComboDrive(combo_), letter);
    EXPECT_EQ(PublishedDrive(combo_), letter);
  }
}

TEST_F(DriveComboTest, ALetterWithoutEntryIsIgnored) {
  const wchar_t kept = drives_.back();
  SetDriveComboDrive(combo_, kept);
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if (std::find(drives_.begin(), drives_.end(), letter) != drives_.end()) continue;
    SetDriveComboDrive(combo_, letter);
    EXPECT_EQ(DriveComboDrive(combo_), kept) << "after " << static_cast<char>(letter);
  }
  EXPECT_EQ(PublishedDrive(combo_), kept);
}

TEST_F(DriveComboTest, StartsOnTheCurrentDirectorysDrive) {
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  for (wchar_t letter : drives_) {
    const wchar_t root[] = {letter, L':', L'\\', 0};
    ASSERT_TRUE(SetCurrentDirectoryW(root));
    HWND combo = CreateDriveCombo(host_.Handle(), 0, 0, 313, 22, 2);
    EXPECT_EQ(DriveComboDrive(combo), letter);
    EXPECT_EQ(PublishedDrive(combo), letter);
    DestroyWindow(combo);
  }
  SetCurrentDirectoryW(saved);
}

// What a user's choice in the list, or the test driver, sends: the inner
// list's selection and its notification to the combo.
TEST_F(DriveComboTest, PublishedLetterFollowsASelectionInTheList) {
  HWND inner = reinterpret_cast<HWND>(SendMessageW(combo_, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(inner, nullptr);
  for (int i = static_cast<int>(drives_.size()) - 1; i >= 0; --i) {
    SendMessageW(inner, CB_SETCURSEL, i, 0);
    SendMessageW(GetParent(inner), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(inner), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(inner));
    EXPECT_EQ(DriveComboDrive(combo_), drives_[i]);
    EXPECT_EQ(PublishedDrive(combo_), drives_[i]);
  }
}

}  // namespace
