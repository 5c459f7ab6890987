// Libraries that are not known DLLs come from the system folder, whatever
// lies beside the program.
#include "platform/base/system_library.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

using platform::LoadSystemLibrary;
using platform::SystemFunction;

namespace {

// Windows paths ignore case, and the two calls compared below may spell the same folder with
// different capitals, so both sides are folded first.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

TEST(SystemLibrary, LoadsFromTheSystemFolder) {
  const HMODULE mpr = LoadSystemLibrary(L"mpr.dll");
  ASSERT_NE(mpr, nullptr);
  wchar_t loaded[MAX_PATH], system[MAX_PATH];
  // n and s are lengths without the terminating null, so each string built from them holds just
  // the path.
  const DWORD n = GetModuleFileNameW(mpr, loaded, MAX_PATH);
  const UINT s = GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(Lower(std::wstring(loaded, n)), Lower(std::wstring(system, s) + L"\\mpr.dll"));
  EXPECT_NE((SystemFunction<FARPROC>(L"mpr.dll", "WNetGetUniversalNameW")), nullptr);
}

TEST(SystemLibrary, MissingLibraryOrFunctionGivesNull) {
  EXPECT_EQ(LoadSystemLibrary(L"no-such-library-here.dll"), nullptr);
  // mpr.dll itself does load, so the null here comes from the function lookup.
  EXPECT_EQ((SystemFunction<FARPROC>(L"mpr.dll", "NoSuchFunction")), nullptr);
}

}  // namespace
