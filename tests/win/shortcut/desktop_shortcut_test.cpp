// CreateDesktopShortcut against the real registry and shell. The user's
// shell folder keys are saved and restored around every case, and the
// shell's own desktop is pointed at a scratch folder so nothing reaches the
// real one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "shortcut/desktop_shortcut.h"
#include "tests/support/lnk_reader.h"
#include "tests/win/shortcut/registry_snapshot.h"
#include "tests/support/temp_folder.h"
#include "tests/win/shortcut/test_support.h"

using platform::SetupError;
using platform::Widen;

using shortcut::CreateDesktopShortcut;
using shortcut::DesktopShortcutResult;
using shortcut::TShellLink;
using shortcut::wsMaximized;
using shortcut::wsNormal;

namespace {

// The key whose "Desktop" value the cases vary. The link is expected in the folder named here
// whenever that text is not empty.
const std::string kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The key behind the shell's own answer. The fixture points its "Desktop" value at the scratch
// folder, so the fallback lands there too.
const std::string kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr char kInstallFolder[] = "C:\\MOLVENAR\\";
constexpr char kProgram[] = "C:\\MOLVENAR\\Molvenar.EXE";
constexpr char kShellDesktop[] = "shell-desktop";

// SetUp runs after the members are built, so both snapshots hold the user's own values before a
// test writes to the registry. TearDown runs before the members are destroyed, and the snapshots
// then put the keys back.
class DesktopShortcut : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(com.ok());
    // Kept so that TearDown can go back to it.
    GetCurrentDirectoryA(MAX_PATH, oldDirectory_);
    // A "\Molvenar.lnk" would then land in the root of the system drive, not
    // of the drive the tests run from. Not the scratch folder: the shell may
    // keep the current folder open after it has changed, and then it could
    // not be removed.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);
    // Only the name is set here. The folder is not created, because whether it exists is part of
    // what the tests vary.
    shellDesktop = scratch.Text() + kShellDesktop;
    SetText(kUserShellFolders, "Desktop", REG_SZ, shellDesktop);
  }
  void TearDown() override {
    // A path that starts with a single backslash is taken on the current drive, so this has to
    // come before the old directory, perhaps on another drive, is restored.
    DeleteFileA("\\Molvenar.lnk");
    SetCurrentDirectoryA(oldDirectory_);
  }

  // Members are destroyed in reverse order: first the registry keys are restored, then the scratch
  // folder goes, and COM is left last. Moving scratch below the snapshots would leave the keys
  // naming a folder that has already been removed.
  ComApartment com;
  tests::TempFolder scratch{"shortcut"};
  RegistrySnapshot shellFolders{kShellFolders};
  RegistrySnapshot userShellFolders{kUserShellFolders};
  std::string shellDesktop;

 private:
  char oldDirectory_[MAX_PATH] = "";
};

// kEmptyText stores one byte, the terminator, while kEmptyData stores no bytes at all. kNoValue
// leaves the key without the value, and kNoKey removes the key itself.
enum class Desktop { kFolder, kEmptyText, kEmptyData, kNoValue, kNoKey };

struct DesktopCase {
  const char* what;
  Desktop setup;
  DWORD type;
  const char* folder;  // kFolder: made in the scratch folder and named by "Desktop"
  // When false, the shell desktop is named in the registry but missing on disk.
  bool shellDesktopExists;
  // Ends with a backslash, since the link's name is appended to it directly.
  const char* landsIn;  // folder in the scratch folder that gets the link; nullptr: none
};

// The folder with a trailing backslash must not get a second one. The folder called %USERPROFILE%
// really bears that name within the scratch folder, so expanding the value would send the link
// elsewhere and fail the case.
const DesktopCase kDesktopCases[] = {
    {"text value", Desktop::kFolder, REG_SZ, "Mijn Bureaublad", true, "Mijn Bureaublad\\"},
    {"value ending with a backslash", Desktop::kFolder, REG_SZ, "Bureaublad\\", true,
     "Bureaublad\\"},
    {"expandable value used unexpanded", Desktop::kFolder, REG_EXPAND_SZ, "%USERPROFILE%", true,
     "%USERPROFILE%\\"},
    {"empty text gives the shell desktop", Desktop::kEmptyText, REG_SZ, "", true,
     "shell-desktop\\"},
    {"empty data gives the shell desktop", Desktop::kEmptyData, REG_SZ, "", true,
     "shell-desktop\\"},
    {"missing value gives the shell desktop", Desktop::kNoValue, REG_SZ, "", true,
     "shell-desktop\\"},
    {"absent key is created", Desktop::kNoKey, REG_SZ, "", true, "shell-desktop\\"},
    {"no desktop at all writes nothing", Desktop::kNoValue, REG_SZ, "", false, nullptr},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.what; }

// Joins the fixture's registry and folder handling with a table row as parameter, so each row runs
// with fresh snapshots and a fresh scratch folder.
class DesktopCases : public DesktopShortcut, public testing::WithParamInterface<DesktopCase> {};

// Prepares the registry as the row says, makes the shortcut, then checks the result three ways:
// the fields of the link object, the raw .lnk file, and what a second TShellLink reads back from
// it.
TEST_P(DesktopCases, WritesTheLinkWhereTheRegistrySays) {
  const DesktopCase& c = GetParam();
  if (c.shellDesktopExists) {
    ASSERT_TRUE(CreateDirectoryA(shellDesktop.c_str(), nullptr));
  }
  switch (c.setup) {
    case Desktop::kFolder:
      ASSERT_TRUE(CreateDirectoryA((scratch.Text() + c.folder).c_str(), nullptr));
      // The value repeats the row's text as it stands, trailing backslash or percent signs
      // included.
      SetText(kShellFolders, "Desktop", c.type, scratch.Text() + c.folder);
      break;
    case Desktop::kEmptyText:
      SetText(kShellFolders, "Desktop", c.type, "");
      break;
    case Desktop::kEmptyData:
      SetValue(kShellFolders, "Desktop", c.type, nullptr, 0);
      break;
    case Desktop::kNoValue:
      DeleteValue(kShellFolders, "Desktop");
      break;
    case Desktop::kNoKey:
      DeleteKey(kShellFolders);
      break;
  }
  // Proves the preparation worked. For kNoKey the key is gone at this point, so finding it after
  // the call shows that the call created it.
  ASSERT_EQ(KeyExists(kShellFolders), c.setup != Desktop::kNoKey);

  TShellLink link;
  link.WindowState = wsNormal;
  const DesktopShortcutResult result = CreateDesktopShortcut(link, kInstallFolder);

  EXPECT_TRUE(KeyExists(kShellFolders));
  // These fields are filled in even when no link gets written, hence the check before the early
  // return.
  EXPECT_EQ(link.Description, "Molvenar");
  EXPECT_EQ(link.ProgramFile, kProgram);
  // An empty folder joined to the file name would give this path in the root of the current drive.
  EXPECT_FALSE(FileExists("\\Molvenar.lnk"));
  EXPECT_EQ(result.written, c.landsIn != nullptr);
  // A reason is given exactly when nothing was written.
  EXPECT_EQ(result.whyNot.empty(), c.landsIn != nullptr) << result.whyNot;
  if (!c.landsIn) {
    EXPECT_EQ(link.LinkFile, "");
    EXPECT_FALSE(FileExists(shellDesktop + "\\Molvenar.lnk"));
    return;
  }
  const std::string expected = scratch.Text() + c.landsIn + "Molvenar.lnk";
  EXPECT_EQ(link.LinkFile, expected);
  ASSERT_TRUE(FileExists(expected));

  const auto file = ReadLnkFile(expected);
  ASSERT_TRUE(file.has_value());
  // A field absent from the file shows as <unset> in the failure, apart from one that is present
  // but empty.
  EXPECT_EQ(file->target.value_or("<unset>"), kProgram);
  EXPECT_EQ(file->workingDirectory.value_or("<unset>"), kInstallFolder);
  EXPECT_EQ(file->description.value_or("<unset>"), "Molvenar");
  // 1 is SW_SHOWNORMAL, the show command that belongs to wsNormal.
  EXPECT_EQ(file->showCommand, 1u);
  // The link was given no icon file, so none may be stored.
  EXPECT_FALSE(file->iconLocation.has_value());

  TShellLink back;
  back.LinkFile = expected;
  // Starts from another state on purpose: wsNormal can then only have come from the file.
  back.WindowState = wsMaximized;
  back.Read();
  EXPECT_EQ(back.ProgramFile, kProgram);
  EXPECT_EQ(back.WorkingDirectory, kInstallFolder);
  EXPECT_EQ(back.Description, "Molvenar");
  EXPECT_EQ(back.WindowState, wsNormal);
}

INSTANTIATE_TEST_SUITE_P(Table, DesktopCases, testing::ValuesIn(kDesktopCases),
                         [](const testing::TestParamInfo<DesktopCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "text
                           // value" becomes "text_value". The cast keeps a negative char away from
                           // isalnum, whose behaviour would be undefined for it.
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// With no "Desktop" value the shell's answer counts; one that names no
// folder, or a folder that is not there, writes nothing and says why.
TEST_F(DesktopShortcut, NoDesktopFromTheShellIsReported) {
  // Without the value the registry gives no folder, and the answer of the function passed as third
  // argument decides.
  DeleteValue(kShellFolders, "Desktop");
  const struct {
    std::string shellAnswer;
    const char* why;
  } cases[] = {
      {"", "neither the registry nor the shell names a desktop folder"},
      {scratch.Text() + "Weg", "does not exist"},
  };
  for (const auto& c : cases) {
    TShellLink link;
    const DesktopShortcutResult result =
        CreateDesktopShortcut(link, kInstallFolder, [&] { return c.shellAnswer; });
    EXPECT_FALSE(result.written) << c.shellAnswer;
    EXPECT_NE(result.whyNot.find(c.why), std::string::npos) << result.whyNot;
    EXPECT_EQ(link.LinkFile, "");
    // For the empty answer this is \Molvenar.lnk, the root of the current drive.
    EXPECT_FALSE(FileExists(c.shellAnswer + "\\Molvenar.lnk"));
  }
  // The counterpart: the same call with a folder that exists does write, so the refusals above
  // come from the answers and not from the way the function is passed.
  TShellLink link;
  const std::string there = scratch.Text() + "Elders";
  ASSERT_TRUE(CreateDirectoryA(there.c_str(), nullptr));
  EXPECT_TRUE(CreateDesktopShortcut(link, kInstallFolder, [&] { return there; }).written);
  EXPECT_TRUE(FileExists(there + "\\Molvenar.lnk"));
}

TEST_F(DesktopShortcut, DwordValueRaisesAndWritesNothing) {
  // The shell desktop exists here, so a fallback would succeed and leave a file. Its absence below
  // shows that a value of the wrong type is an error and is not treated like a missing one.
  ASSERT_TRUE(CreateDirectoryA(shellDesktop.c_str(), nullptr));
  const DWORD number = 42;
  SetValue(kShellFolders, "Desktop", REG_DWORD, &number, sizeof number);

  TShellLink link;
  try {
    CreateDesktopShortcut(link, kInstallFolder);
    ADD_FAILURE() << "no error";
  } catch (const SetupError& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'Desktop'");
  }
  // Both fields are set before the registry value is judged; LinkFile is not, and stays empty.
  EXPECT_EQ(link.Description, "Molvenar");
  EXPECT_EQ(link.ProgramFile, kProgram);
  EXPECT_EQ(link.LinkFile, "");
  EXPECT_FALSE(FileExists(shellDesktop + "\\Molvenar.lnk"));
  EXPECT_FALSE(FileExists("\\Molvenar.lnk"));
}

// Greek and Cyrillic letters have no place in code page 1252: through the
// ANSI calls they became "?", and the shortcut silently went nowhere.
TEST_F(DesktopShortcut, FolderNameOutsideTheCodePage) {
  // The UTF-8 bytes of a Greek and a Cyrillic word with a space between them.
  const std::string desktop = scratch.Text() +
                              "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 "
                              "\xD0\xA1\xD1\x82\xD0\xBE\xD0\xBB";
  ASSERT_TRUE(CreateDirectoryW(Widen(desktop).c_str(), nullptr));
  HKEY key = nullptr;
  // Written through the wide calls directly, because SetText uses the ANSI ones and could not
  // store this name.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Widen(kShellFolders).c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring value = Widen(desktop);
  // The size counts bytes and includes the terminator.
  RegSetValueExW(key, L"Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  TShellLink link;
  CreateDesktopShortcut(link, kInstallFolder);

  EXPECT_EQ(link.LinkFile, desktop + "\\Molvenar.lnk");
  EXPECT_NE(GetFileAttributesW(Widen(desktop + "\\Molvenar.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
  // Reading back through the same name shows that loading copes with such a path as well as
  // saving.
  TShellLink back;
  back.LinkFile = link.LinkFile;
  back.Read();
  EXPECT_EQ(back.ProgramFile, kProgram);
  EXPECT_EQ(back.WorkingDirectory, kInstallFolder);
  EXPECT_EQ(back.Description, "Molvenar");
}

}  // namespace
