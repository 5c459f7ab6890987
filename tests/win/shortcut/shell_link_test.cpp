// TShellLink against the real shell link object, each written link checked
// twice: read back by TShellLink::Read and parsed by the independent reader.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>

#include "platform/base/error.h"
#include "shortcut/shell_link.h"
#include "tests/support/lnk_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/win/shortcut/test_support.h"

using platform::SetupError;

using shortcut::TShellLink;
using shortcut::TWindowState;
using shortcut::wsMaximized;
using shortcut::wsMinimized;
using shortcut::wsNormal;

namespace {

// The folder part of this path, backslash included, is what rows without a working folder of their
// own expect in folderAfter.
constexpr char kProgram[] = "C:\\MOLVENAR\\Molvenar.EXE";

// One row of the table: the fields down to linkFolderExists are the input, the rest is what must
// hold after Write. The text in what also becomes the test's name, so no two rows may share it.
struct LinkCase {
  const char* what;
  // The component as it is written.
  std::string program;
  std::string workingDirectory;
  std::string arguments;
  std::string description;
  std::string iconFile;
  uint32_t iconIndex;
  uint16_t hotKey;
  TWindowState state;
  // False puts the link under a folder that is never created, which makes Write raise.
  bool linkFolderExists;
  // What the link and the component hold afterwards.
  bool targetChecked;
  std::string folderAfter;
  uint32_t showCommand;
};

// The show command is checked in the file only: the shell of the test
// platform does not restore it on load, so Read's mapping of show commands
// is checked against a recording shell object instead.
const LinkCase kCases[] = {
    {"working folder filled from the program and kept", kProgram, "", "", "Molvenar", "", 0, 0,
     wsNormal, true, true, "C:\\MOLVENAR\\", 1},
    {"a working folder of its own is used", kProgram, "D:\\DATA\\", "-a /b", "x", "", 0, 0,
     wsNormal, true, true, "D:\\DATA\\", 1},
    {"no icon location when the icon file is empty", kProgram, "", "", "", "", 7, 0, wsNormal, true,
     true, "C:\\MOLVENAR\\", 1},
    {"icon location and hot key", kProgram, "", "", "", "C:\\MOLVENAR\\icons.dll", 2, 0x0641,
     wsNormal, true, true, "C:\\MOLVENAR\\", 1},
    {"minimized writes 6", kProgram, "", "", "", "", 0, 0, wsMinimized, true, true,
     "C:\\MOLVENAR\\", 6},
    {"maximized writes 3", kProgram, "", "", "", "", 0, 0, wsMaximized, true, true,
     "C:\\MOLVENAR\\", 3},
    {"program without folder gives no working folder", "Molvenar.EXE", "", "", "", "", 0, 0,
     wsNormal, true, false, "", 1},
    {"a drive letter alone is a folder", "D:Molvenar.EXE", "", "", "", "", 0, 0, wsNormal, true,
     false, "D:", 1},
    {"texts outside the code page", kProgram, "", "-n \xCE\xB5\xCE\xBB",
     "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xB2\xD0\xB5\xD0\xBD\xD0\xB0\xD1\x80", "", 0, 0, wsNormal, true,
     true, "C:\\MOLVENAR\\", 1},
    {"save into a missing folder raises and writes nothing", kProgram, "", "", "", "", 0, 0,
     wsNormal, false, true, "C:\\MOLVENAR\\", 1},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

// Gives each row its own COM apartment and its own folder. The links are locals of the test body,
// so they are gone before the apartment is left.
class ShellLinkCases : public testing::TestWithParam<LinkCase> {
 protected:
  // Declared before scratch, so the apartment is entered first and left last.
  ComApartment com;
  tests::TempFolder scratch{"shortcut"};
};

TEST_P(ShellLinkCases, WritesAndReadsBack) {
  const LinkCase& c = GetParam();
  ASSERT_TRUE(com.ok());
  TShellLink link;
  link.Arguments = c.arguments;
  link.Description = c.description;
  link.IconFile = c.iconFile;
  link.IconIndex = c.iconIndex;
  link.HotKey = c.hotKey;
  link.LinkFile = scratch.Text() + (c.linkFolderExists ? "" : "missing\\") + "Molvenar.lnk";
  link.ProgramFile = c.program;
  link.WindowState = c.state;
  link.WorkingDirectory = c.workingDirectory;

  if (!c.linkFolderExists) {
    EXPECT_THROW(link.Write(), SetupError);
    EXPECT_EQ(link.WorkingDirectory, c.folderAfter);
    EXPECT_FALSE(FileExists(link.LinkFile));
    return;
  }
  link.Write();
  EXPECT_EQ(link.WorkingDirectory, c.folderAfter);
  ASSERT_TRUE(FileExists(link.LinkFile));

  const auto file = ReadLnkFile(link.LinkFile);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->showCommand, c.showCommand);
  EXPECT_EQ(file->hotKey, c.hotKey);
  // The fallback tells a missing field from an empty one. Where folderAfter is empty, the file
  // must still hold an empty string, as an absent field would compare as "<unset>" and fail.
  EXPECT_EQ(file->workingDirectory.value_or("<unset>"), c.folderAfter);
  EXPECT_EQ(file->arguments.value_or("<unset>"), c.arguments);
  EXPECT_EQ(file->description.value_or("<unset>"), c.description);
  // Unlike the texts above, an empty icon file must leave the field out altogether.
  if (c.iconFile.empty()) {
    EXPECT_FALSE(file->iconLocation.has_value());
  } else {
    EXPECT_EQ(file->iconLocation.value_or("<unset>"), c.iconFile);
    EXPECT_EQ(file->iconIndex, static_cast<int32_t>(c.iconIndex));
  }
  if (c.targetChecked) {
    EXPECT_EQ(file->target.value_or("<unset>"), c.program);
  }

  // A fresh object, so that nothing set for Write can pass for something Read found.
  TShellLink back;
  back.LinkFile = link.LinkFile;
  back.Read();
  EXPECT_EQ(back.Arguments, c.arguments);
  EXPECT_EQ(back.Description, c.description);
  EXPECT_EQ(back.HotKey, c.hotKey);
  EXPECT_EQ(back.IconFile, c.iconFile);
  // The index is lost when there is no icon file: the row that sets 7 with an empty IconFile reads
  // back 0.
  EXPECT_EQ(back.IconIndex, c.iconFile.empty() ? 0u : c.iconIndex);
  if (c.targetChecked) {
    EXPECT_EQ(back.ProgramFile, c.program);
  }
  EXPECT_EQ(back.WorkingDirectory, c.folderAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, ShellLinkCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "minimized writes 6" becomes "minimized_writes_6".
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
