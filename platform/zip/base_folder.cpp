#include "platform/zip/base_folder.h"

#include <windows.h>
#include <winnetwk.h>

#include <vector>

#include "platform/base/utf.h"
#include "platform/zip/full_path.h"

namespace {

// A path on a mapped drive in the \\server\share form; others unchanged.
std::wstring Universal(const std::wstring& path) {
  DWORD size = 1024;
  std::vector<char> buf;
  DWORD status;
  do {
    buf.resize(size);
    status = WNetGetUniversalNameW(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
  } while (status == ERROR_MORE_DATA && size > buf.size());
  if (status != NO_ERROR) return path;
  return reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buf.data())->lpUniversalName;
}

std::wstring WithBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

// Creating and deleting a file is the only sure test: attributes and ACLs
// do not tell whether a share or medium takes writes.
bool TakesNewFile(const std::wstring& folder) {
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder.c_str(), L"tmp", 0, name) == 0) return false;
  DeleteFileW(name);
  return true;
}

}  // namespace

std::string CheckBaseFolder(const std::string& extrBaseDir, ExtractResult& result) {
  const std::wstring folder =
      WithBackslash(Universal(FullPath(WithBackslash(Widen(extrBaseDir)))));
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
