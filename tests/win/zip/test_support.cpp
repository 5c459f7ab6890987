/*
 * Prepares and inspects files, folders and the process environment for the ZIP tests, turning
 * narrow paths into wide ones for Windows. Fixtures are copied into a test's folder, then read
 * back, listed or probed once the code under test has run. A missing file, folder or variable
 * reads as empty, while a fixture that cannot be copied throws and ends the test.
 */
#include "tests/win/zip/test_support.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/base/utf.h"

using platform::Narrow;
using platform::Widen;

std::string FixturePath(const std::string& name) {
  std::string path = "Z:" ZIP_FIXTURES "/" + name;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string ProgramFolder() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring path(buf, n);
  // The + 1 keeps the closing backslash that callers append names to; without any backslash npos +
  // 1 wraps to 0 and the result is empty.
  return Narrow(path.substr(0, path.find_last_of(L'\\') + 1));
}

void CopyFixture(const std::string& name, const std::string& to) {
  if (!CopyFileW(Widen(FixturePath(name)).c_str(), Widen(to).c_str(), FALSE))
    throw std::runtime_error("cannot copy fixture " + name);
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(Widen(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(Widen(path).c_str(), std::ios::binary) << bytes;
}

std::vector<std::string> ChangesAllowed(const std::string& path) {
  const std::wstring wide = Widen(path);
  std::vector<std::string> allowed;
  // The probe shares everything, so a sharing refusal comes from a handle someone else holds, not
  // from this open.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (const auto& [what, access] : {std::pair<const char*, DWORD>{"write", GENERIC_WRITE},
                                     std::pair<const char*, DWORD>{"delete", DELETE}}) {
    // Windows checks the requested access against the open handles at this call, so opening is
    // test enough: nothing is written or deleted.
    const HANDLE h = CreateFileW(wide.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      allowed.push_back(what);
      CloseHandle(h);
    }
  }
  const std::wstring aside = wide + L".aside";
  if (MoveFileW(wide.c_str(), aside.c_str())) {
    allowed.push_back("rename");
    MoveFileW(aside.c_str(), wide.c_str());
  }
  return allowed;
}

std::string ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((Widen(folder) + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") names.push_back(Narrow(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  // Byte order puts capitals first, so "FOTO" comes before "a.txt" in expected lists.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

std::string GetEnv(const char* name) {
  wchar_t buf[4096];
  const DWORD n = GetEnvironmentVariableW(Widen(name).c_str(), buf, 4096);
  // For a value too long for buf the call returns the size it needs, so 4096 or more means there
  // is no text to read.
  return n == 0 || n >= 4096 ? std::string() : Narrow(std::wstring(buf, n));
}

void SetEnv(const char* name, const std::string& value) {
  // A null value removes the variable, so setting an empty string unsets it.
  SetEnvironmentVariableW(Widen(name).c_str(), value.empty() ? nullptr : Widen(value).c_str());
}
