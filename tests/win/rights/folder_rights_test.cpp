#include "platform/win/folder_rights.h"
#include "platform/win/owner_and_dacl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/support/temp_folder.h"

namespace {

using tests::TempFolder;

using platform::Widen;

void WriteFile(const std::string& path, const char* text) {
  std::ofstream(std::filesystem::path(Widen(path)), std::ios::binary) << text;
}

// Wine keeps no descriptor: what it reads back is made up from the file's
// mode, whatever was set. A check of the descriptor itself runs on Windows.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FolderRights, MadeInOneCallAndNeverOverAnExistingFolder) {
  TempFolder temp("rights");
  const std::string folder = temp / "MOLVENAR";
  EXPECT_TRUE(platform::MakeFolderWithRights(folder, platform::kProgramFolderRights));
  EXPECT_TRUE(IsFolder(folder));
  // Whoever made it first, it is not taken as made now.
  EXPECT_FALSE(platform::MakeFolderWithRights(folder, platform::kProgramFolderRights));
  WriteFile(temp / "file", "x");
  EXPECT_FALSE(platform::MakeFolderWithRights(temp / "file", platform::kProgramFolderRights));
  EXPECT_THROW(platform::MakeFolderWithRights(temp / "missing\\below", platform::kProgramFolderRights),
               platform::SetupError);
}

// Every file and folder of the tree is given the rights, the folder left
// alone and what lies in it are not; the rights read back through the
// handle that set them are the program folder's.
TEST(FolderRights, TakeOverWalksTheWholeTreeButTheFolderLeftAlone) {
  TempFolder temp("rights");
  const std::string top = temp / "MOLVENAR\\";
  ASSERT_TRUE(CreateDirectoryW(Widen(top).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Widen(top + "a").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Widen(top + "a\\b").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Widen(top + "DATA").c_str(), nullptr));
  WriteFile(top + "Molvenar.EXE", "planted");
  WriteFile(top + "a\\b\\deep.txt", "deep");
  WriteFile(top + "DATA\\kassa.db", "data");

  const platform::TakeOver all = platform::TakeOverProgramFolder(top, std::string());
  EXPECT_FALSE(all.reparsePoint);
  EXPECT_EQ(all.changed, 7u);  // the folder, a, a\b, deep.txt, Molvenar.EXE, DATA, kassa.db
  EXPECT_EQ(all.readBack.compare(0, 2, "O:"), 0) << all.readBack;

  const platform::TakeOver withoutData = platform::TakeOverProgramFolder(top, top + "data");
  EXPECT_FALSE(withoutData.reparsePoint);
  EXPECT_EQ(withoutData.changed, 5u);
  // A file with a name outside the folder too keeps its rights.
  WriteFile(temp / "outside.txt", "outside");
  ASSERT_TRUE(CreateHardLinkW(Widen(top + "a\\linked.txt").c_str(),
                              Widen(temp / "outside.txt").c_str(), nullptr));
  const platform::TakeOver linked = platform::TakeOverProgramFolder(top, top + "DATA\\");
  EXPECT_EQ(linked.changed, 5u);
  EXPECT_EQ(linked.otherNames, std::vector<std::string>{top + "a\\linked.txt"});
  std::ifstream planted(std::filesystem::path(Widen(top + "Molvenar.EXE")));
  std::string text;
  planted >> text;
  EXPECT_EQ(text, "planted");
}

TEST(FolderRights, UsersMayChangeTheDataFolderMadeOrFound) {
  TempFolder temp("rights");
  const std::string made = temp / "DATA";
  // Made: its own entry, the rest handed down by the system; found: both
  // written.
  EXPECT_EQ(platform::LetUsersChange(made).set, "O:BAD:(A;OICI;0x1301bf;;;BU)");
  EXPECT_TRUE(IsFolder(made));
  EXPECT_EQ(platform::LetUsersChange(made).set,
            "O:BAD:AI(A;OICI;0x1301bf;;;BU)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)"
            "(A;OICIID;0x1200a9;;;BU)");
  WriteFile(temp / "file", "x");
  EXPECT_THROW(platform::LetUsersChange(temp / "file"), platform::SetupError);
}

// On Windows, run as an administrator: the descriptors read back are the
// ones set, owner Administrators included.
TEST(FolderRights, ReadBackAsSetOnWindows) {
  if (UnderWine()) GTEST_SKIP() << "Wine makes a descriptor up from the file's mode";
  TempFolder temp("rights");
  const std::string top = temp / "MOLVENAR";
  ASSERT_TRUE(platform::MakeFolderWithRights(top, platform::kProgramFolderRights));
  EXPECT_EQ(platform::ReadOwnerAndDacl(top).sddl, platform::kProgramFolderRights);
  ASSERT_TRUE(CreateDirectoryW(Widen(top + "\\DATA").c_str(), nullptr));
  EXPECT_EQ(platform::TakeOverProgramFolder(top, std::string()).readBack,
            platform::kProgramFolderRights);
  EXPECT_EQ(platform::LetUsersChange(top + "\\DATA").readBack,
            "O:BAD:AI(A;OICI;0x1301bf;;;BU)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)"
            "(A;OICIID;0x1200a9;;;BU)");
}

// Private folders: new each time, named with random digits no one can
// foresee, made only below a folder that is there.
TEST(FolderRights, PrivateFoldersHaveNewUnforeseeableNames) {
  TempFolder temp("rights");
  std::set<std::string> names;
  const std::regex pattern("Molvenar-uninstall-[0-9a-f]{24}\\\\");
  for (int i = 0; i < 4; ++i) {
    const std::string folder = platform::MakePrivateFolder(temp.Text(), "Molvenar-uninstall-");
    ASSERT_EQ(folder.compare(0, temp.Text().size(), temp.Text()), 0) << folder;
    EXPECT_TRUE(std::regex_match(folder.substr(temp.Text().size()), pattern)) << folder;
    EXPECT_TRUE(IsFolder(folder));
    names.insert(folder);
  }
  EXPECT_EQ(names.size(), 4u);
  EXPECT_THROW(platform::MakePrivateFolder(temp / "missing", "x-"), platform::SetupError);
}

}  // namespace
