#include "platform/zip/extraction_folder.h"

#include <winnetwk.h>

#include <vector>

#include "platform/base/system_library.h"
#include "platform/zip/full_path.h"

namespace {

// A path on a mapped drive in the \\server\share form; others unchanged.
std::wstring Universal(const std::wstring& path, UniversalNameLookup lookup) {
  if (!lookup) return path;
  DWORD size = 1024;
  std::vector<char> buf;
  DWORD status;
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

}  // namespace

UniversalNameLookup SystemUniversalNameLookup() {
  static const auto lookup = SystemFunction<UniversalNameLookup>(L"mpr.dll", "WNetGetUniversalNameW");
  return lookup;
}

std::wstring ExtractionFolder(const std::wstring& folder, UniversalNameLookup lookup) {
  return WithBackslash(Universal(FullPath(WithBackslash(folder)), lookup));
}
