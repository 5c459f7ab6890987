/*
 * Turns a folder text into the absolute, backslash-ended path an extraction uses, then proves that
 * a file can be created there. A path step the system refuses hands its input on unchanged, so
 * only the checks in CheckBaseFolder reject a folder. The finished path is what gets tested,
 * reported and returned.
 */
#include "platform/zip/extraction_folder.h"

#include <winnetwk.h>

#include <vector>

#include "platform/base/system_library.h"
#include "platform/base/utf.h"

namespace platform {

namespace {

// A path on a mapped drive in the \\server\share form; others unchanged.
std::wstring Universal(const std::wstring& path, UniversalNameLookup lookup) {
  if (!lookup) return path;
  DWORD size = 1024;
  std::vector<char> buf;
  DWORD status;
  // size goes in as the buffer's bytes and comes back as the bytes needed; the second condition
  // ends the loop if no larger size is asked for.
  do {
    buf.resize(size);
    status = lookup(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
  } while (status == ERROR_MORE_DATA && size > buf.size());
  if (status != NO_ERROR) return path;
  return reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buf.data())->lpUniversalName;
}

std::wstring WithBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

// Creating a file is the only sure test: attributes and ACLs do not tell
// whether a share or medium takes writes. The file goes when it is closed.
bool TakesNewFile(const std::wstring& folder) {
  // The clock varies the first name and the mask wraps it: from 65535 the next tries are tmp0.tmp
  // and tmp1.tmp.
  const DWORD start = GetTickCount() & 0xFFFF;
  for (DWORD n = 0; n < 0x100; ++n) {
    const std::wstring name = folder + L"tmp" + std::to_wstring((start + n) & 0xFFFF) + L".tmp";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return true;
    }
    // Only a name already taken is worth another try.
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buf(n);
  // Success returns the length without the terminating null, so it is below n: for "C:\a\" n is 6
  // and this gives 5.
  if (GetFullPathNameW(path.c_str(), n, buf.data(), nullptr) >= n) return path;
  return buf.data();
}

UniversalNameLookup SystemUniversalNameLookup() {
  static const auto lookup =
      SystemFunction<UniversalNameLookup>(L"mpr.dll", "WNetGetUniversalNameW");
  return lookup;
}

std::wstring ExtractionFolder(const std::wstring& folder, UniversalNameLookup lookup) {
  // The inner backslash makes "S:" mean the drive's root, not its current folder.
  return WithBackslash(Universal(FullPath(WithBackslash(folder)), lookup));
}

std::string CheckBaseFolder(const std::string& extrBaseDir, ExtractResult& result) {
  const std::wstring folder = ExtractionFolder(Widen(extrBaseDir));
  const std::string text = Narrow(folder);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would pass a missing
  // path.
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

}  // namespace platform
