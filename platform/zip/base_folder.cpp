#include "platform/zip/base_folder.h"

#include <windows.h>

#include "platform/base/utf.h"
#include "platform/zip/extraction_folder.h"

namespace {

// Creating a file is the only sure test: attributes and ACLs do not tell
// whether a share or medium takes writes. The file goes when it is closed.
bool TakesNewFile(const std::wstring& folder) {
  const DWORD start = GetTickCount() & 0xFFFF;
  for (DWORD n = 0; n < 0x100; ++n) {
    const std::wstring name = folder + L"tmp" + std::to_wstring((start + n) & 0xFFFF) + L".tmp";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

std::string CheckBaseFolder(const std::string& extrBaseDir, ExtractResult& result) {
  const std::wstring folder = ExtractionFolder(Widen(extrBaseDir));
  const std::string text = Narrow(folder);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.Own(OwnFailure::kBaseDirMissing, text);
    return {};
  }
  if (!TakesNewFile(folder)) {
    result.Own(OwnFailure::kBaseDirNotWritable, text);
    return {};
  }
  return text;
}
