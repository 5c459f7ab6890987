// The check of a new data location against the system's path limit. A
// location so deep that the data set's longest name does not fit below it
// would fail part-way through the unpacking, after the whole download.
#include <windows.h>

#include "app/main_form.h"
#include "app/messages.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "setup_settings.h"

namespace {

constexpr char kDataSubfolder[] = "DATA\\";

// The folder as the system will use it: a relative text or a lone "\" is
// taken from the current directory and drive.
size_t FullPathLength(const std::string& folder) {
  const std::wstring wide = Widen(folder);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  return needed > 0 ? needed - 1 : wide.size();  // the size counts the closing NUL
}

}  // namespace

bool TfrmMain::DataFolderFits(const std::string& dataFolder) {
  // MAX_PATH counts the closing NUL.
  const size_t room = MAX_PATH - 1 - (sizeof kDataSubfolder - 1) - settings::kDataLongestName;
  if (FullPathLength(dataFolder) <= room) return true;
  ShowErrorMessage(Format(
      TranslateText("De locatie voor de gegevens is te lang. Kies een locatie van ten hoogste %d tekens.")
          .c_str(),
      static_cast<int>(room)));
  return false;
}
