#include <gtest/gtest.h>

#include <windows.h>
#include <winnetwk.h>

#include <cwchar>
#include <string>

#include "app/steps/data_location.h"

using app::DataLocationFits;
using app::DataLocationRoom;
using app::DataLocationRoomAsTyped;

namespace {

// WNetGetUniversalNameW as a PC answers that has S: mapped to
// \\fileserver\winkel (20 characters where the drive letter has 3).
DWORD APIENTRY MappedS(LPCWSTR local, DWORD level, LPVOID buffer, LPDWORD size) {
  if (level != UNIVERSAL_NAME_INFO_LEVEL) return ERROR_INVALID_LEVEL;
  const std::wstring path = local;
  if (path.size() < 3 || _wcsnicmp(path.c_str(), L"S:\\", 3) != 0) return ERROR_NOT_CONNECTED;
  const std::wstring unc = L"\\\\fileserver\\winkel\\" + path.substr(3);
  const DWORD needed =
      static_cast<DWORD>(sizeof(UNIVERSAL_NAME_INFOW) + (unc.size() + 1) * sizeof(wchar_t));
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  auto* info = static_cast<UNIVERSAL_NAME_INFOW*>(buffer);
  info->lpUniversalName = reinterpret_cast<wchar_t*>(info + 1);
  wcscpy(info->lpUniversalName, unc.c_str());
  return NO_ERROR;
}

// DRIVE:\LLL...\ of `length` characters in all.
std::string Folder(char drive, size_t length) {
  return std::string(1, drive) + ":\\" + std::string(length - 4, 'L') + "\\";
}

}  // namespace

TEST(DataLocation, MeasuresTheFolderAsTheExtractionWillUseIt) {
  const size_t room = DataLocationRoom();
  const size_t longer = 20 - 3;  // the network form is 17 characters longer
  const struct {
    std::string folder;
    bool fits;
  } cases[] = {
      {Folder('C', room), true},
      {Folder('C', room + 1), false},
      // On the mapped drive the engine receives the network form.
      {Folder('S', room - longer), true},
      {Folder('S', room - longer + 1), false},
      {Folder('S', room), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataLocationFits(c.folder, MappedS), c.fits)
        << c.folder.size() << " characters: " << c.folder;
  }
}

// The refusal names a length the user can type: on the mapped drive the
// room less what the network form adds.
TEST(DataLocation, RoomIsToldInTheTermsTheUserTyped) {
  const size_t room = DataLocationRoom();
  EXPECT_EQ(DataLocationRoomAsTyped(Folder('C', room + 1), MappedS), room);
  EXPECT_EQ(DataLocationRoomAsTyped(Folder('S', room), MappedS), room - (20 - 3));
  const std::string typed = Folder('S', DataLocationRoomAsTyped(Folder('S', room), MappedS));
  EXPECT_TRUE(DataLocationFits(typed, MappedS));
}

TEST(DataLocation, ExtractionFolderIsTheNetworkFormOfAMappedDrive) {
  EXPECT_EQ(platform::ExtractionFolder(L"S:\\winkel\\gegevens", MappedS),
            L"\\\\fileserver\\winkel\\winkel\\gegevens\\");
  EXPECT_EQ(platform::ExtractionFolder(L"C:\\winkel\\gegevens\\", MappedS),
            L"C:\\winkel\\gegevens\\");
}
