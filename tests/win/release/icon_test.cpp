// The icon that Setup.exe carries, read from the built program: every size
// the shell asks for is there and loads at that size, the 256-pixel one
// (stored as PNG) included.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#pragma pack(push, 2)
// Packed to 2 bytes, an entry takes 14 bytes, as in the resource. With default alignment it would
// be padded to 16, and entries after the first would be read from the wrong place.
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Without a separator in the path, find_last_of gives npos, npos + 1 is 0, and the bare name is
// returned.
std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

class SetupIcon : public testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data: the resources can be read without running the program's code.
    setup_ =
        LoadLibraryExW(BesideThisProgram(L"Setup.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(setup_, nullptr);
  }
  void TearDown() override { FreeLibrary(setup_); }
  HMODULE setup_ = nullptr;
};

TEST_F(SetupIcon, HoldsEverySizeAt32BitsWithAlpha) {
  HRSRC found = FindResourceW(setup_, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(setup_, found)));
  ASSERT_NE(group, nullptr);
  // The group starts with three WORDs, the last being the count, so the count lies at byte 4 and
  // the entries start at byte 6.
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);
  const auto* entries = reinterpret_cast<const GroupEntry*>(group + 6);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    EXPECT_EQ(entries[i].width, entries[i].height);
    EXPECT_EQ(entries[i].bitCount, 32);
    // The width is a single byte, so 256 does not fit and is stored as 0.
    sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
  }
  // Comparing whole vectors also pins the order and rules out extra sizes.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

TEST_F(SetupIcon, LoadsAtEachSize) {
  for (int size : {16, 24, 32, 48, 256}) {
    const auto icon = static_cast<HICON>(
        LoadImageW(setup_, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    // GetIconInfo hands out new bitmaps that belong to the caller; destroying the icon does not
    // free them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

}  // namespace
