/*
 * Fills a ComboBoxEx with the fixed drives and stores each drive's upper-case letter as item data,
 * so the selection is read back as a letter and not parsed from the shown text. DriveComboProc
 * watches both ways the selection can change and copies the letter to the window property after
 * each. Creation adds the drives first, since the default can only be picked from a filled list.
 */
#include "platform/win/drive_combo.h"

#include <commctrl.h>
#include <shellapi.h>
#include <wctype.h>

#include <string>
#include <vector>

namespace platform {

namespace {

constexpr wchar_t kDriveProp[] = L"SetupDrive";
// Room for the list when it drops down, below the closed box.
constexpr int kDroppedListHeight = 200;

// Display names normally read "Label (C:)"; where the shell gives none, the
// letter alone stands in, so each entry still names its drive.
std::wstring DisplayName(const SHFILEINFOW& info, wchar_t letter) {
  std::wstring name = info.szDisplayName;
  const size_t first = name.find_first_not_of(L' ');
  name = first == std::wstring::npos ? std::wstring() : name.substr(first);
  const std::wstring tag = std::wstring(L"(") + letter + L":)";
  // "Data (D:)" stays as it is, "Data" becomes "Data (D:)", and an empty name becomes "(D:)".
  if (name.find(tag) == std::wstring::npos) name += (name.empty() ? L"" : L" ") + tag;
  return name;
}

void AddDrive(HWND combo, const std::wstring& root) {
  SHFILEINFOW info{};
  SHGetFileInfoW(root.c_str(), 0, &info, sizeof info,
                 SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  // Stored in upper case because IndexOf compares letters exactly; its callers raise theirs too.
  const wchar_t letter = static_cast<wchar_t>(towupper(root[0]));
  std::wstring name = DisplayName(info, letter);
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
  // -1 appends, which keeps the system's order of drives.
  item.iItem = -1;
  item.pszText = name.data();
  item.iImage = item.iSelectedImage = info.iIcon;
  item.lParam = letter;
  SendMessageW(combo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

std::vector<std::wstring> FixedDriveRoots() {
  std::vector<std::wstring> roots;
  wchar_t buf[512];
  const DWORD n = GetLogicalDriveStringsW(512, buf);
  // A result above 512 is the size needed, with no list delivered; it is treated like a failure
  // and gives an empty list.
  if (n == 0 || n > 512) return roots;
  // The strings follow each other, each with its own zero, and an empty one ends the list: from
  // "C:\" the step is 4 characters.
  for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) {
    if (GetDriveTypeW(p) == DRIVE_FIXED) roots.emplace_back(p);
  }
  return roots;
}

void PublishDrive(HWND combo) {
  // The handle value is the letter's code itself, not a pointer: 67 for C.
  SetPropW(combo, kDriveProp,
           reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(DriveComboDrive(combo))));
}

int IndexOf(HWND combo, wchar_t letter) {
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<wchar_t>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == letter) return i;
  }
  return -1;
}

void SelectDefaultDrive(HWND combo) {
  wchar_t dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
  // A current directory on a network share starts with "\\" and has no colon in second place, so
  // it names no drive here.
  int index =
      (n >= 2 && dir[1] == L':') ? IndexOf(combo, static_cast<wchar_t>(towupper(dir[0]))) : -1;
  // On an empty list selecting 0 fails and nothing is selected, so DriveComboDrive returns 0.
  if (index < 0) index = 0;
  SendMessageW(combo, CB_SETCURSEL, index, 0);
}

// A selection made by the user, or by anyone sending the inner list's
// notification, reaches the combo first; the letter follows it here.
LRESULT CALLBACK DriveComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == CBN_SELCHANGE) {
        // The control handles the message first; published before that, the property would still
        // show the old drive.
        const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
        PublishDrive(hwnd);
        return result;
      }
      break;
    // A selection set by message causes no CBN_SELCHANGE, so it needs its own case for the
    // property to follow.
    case CB_SETCURSEL: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
      PublishDrive(hwnd);
      return result;
    }
    case WM_NCDESTROY:
      // Window properties must be removed before their window is gone.
      RemovePropW(hwnd, kDriveProp);
      RemoveWindowSubclass(hwnd, DriveComboProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

HWND CreateDriveCombo(HWND parent, int x, int y, int width, int height, int id) {
  // For this kind of combo the height counts the dropped list as well: a closed box of 22 is
  // created 222 high.
  HWND combo = CreateWindowExW(
      0, WC_COMBOBOXEXW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, x, y, width,
      height + kDroppedListHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      GetModuleHandleW(nullptr), nullptr);
  if (!combo) return nullptr;
  SHFILEINFOW info{};
  // The shell's small image list is shared: the combo uses it, never frees it.
  const auto images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  SendMessageW(combo, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  for (const std::wstring& root : FixedDriveRoots()) AddDrive(combo, root);
  // Comes before the default is selected, so that CB_SETCURSEL already passes through
  // DriveComboProc.
  SetWindowSubclass(combo, DriveComboProc, 0, 0);
  SelectDefaultDrive(combo);
  PublishDrive(combo);
  return combo;
}

wchar_t DriveComboDrive(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return 0;
  return static_cast<wchar_t>(SendMessageW(combo, CB_GETITEMDATA, index, 0));
}

void SetDriveComboDrive(HWND combo, wchar_t letter) {
  const int index = IndexOf(combo, static_cast<wchar_t>(towupper(letter)));
  // Goes through CB_SETCURSEL, so DriveComboProc updates the property as well.
  if (index >= 0) SendMessageW(combo, CB_SETCURSEL, index, 0);
}

}  // namespace platform
