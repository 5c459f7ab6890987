// Files held by other openers and running programs, found before a step
// replaces anything: the probe of one file, and the search of a tree.
#include "platform/base/files_in_use.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/base/utf.h"
#include "tests/support/temp_folder.h"

using platform::FilesInUse;
using platform::FindFilesInUse;
using platform::InUseFinder;
using platform::InUseSearch;
using platform::IsFileInUse;
using platform::Narrow;

namespace {

// A copy of this program started with this argument only keeps running:
// the running program whose file the probe meets.
[[maybe_unused]] const bool kRunningCopy = [] {
  if (wcsstr(GetCommandLineW(), L" --keep-running")) Sleep(INFINITE);
  return false;
}();

class FilesInUseTest : public testing::Test {
 protected:
  void SetUp() override {}
  void TearDown() override {
    for (HANDLE h : handles_) CloseHandle(h);
    if (program_.hProcess) {
      TerminateProcess(program_.hProcess, 0);
      WaitForSingleObject(program_.hProcess, 10000);
      CloseHandle(program_.hProcess);
      CloseHandle(program_.hThread);
    }
  }

  std::wstring Make(const std::wstring& name) {
    const std::wstring path = folder_ + L"\\" + name;
    for (size_t slash = folder_.size() + 1; (slash = path.find(L'\\', slash)) != path.npos; ++slash)
      CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    const HANDLE h =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << Narrow(path);
    DWORD written = 0;
    WriteFile(h, "x", 1, &written, nullptr);
    CloseHandle(h);
    return path;
  }

  void Hold(const std::wstring& path, DWORD access, DWORD sharing) {
    const HANDLE h = CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << Narrow(path);
    handles_.push_back(h);
  }

  // This test program copied to path and started there; it runs until the
  // test ends.
  void Run(const std::wstring& path) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    ASSERT_TRUE(CopyFileW(self, path.c_str(), FALSE));
    std::wstring line = L"\"" + path + L"\" --keep-running";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.c_str(), &startup, &program_));
    // Running: its image is mapped before its first thread waits.
    WaitForInputIdle(program_.hProcess, 2000);
    Sleep(500);
    ASSERT_EQ(WaitForSingleObject(program_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  }

  tests::TempFolder temp_{"files-in-use"};
  std::wstring folder_ = temp_.path().wstring();
  std::vector<HANDLE> handles_;
  PROCESS_INFORMATION program_{};
};

enum class Holder { kNone, kNoSharing, kReadSharing, kRunning, kReadOnly, kMissing };

struct ProbeCase {
  const char* name;
  Holder holder;
  bool inUse;
};

class ProbeTable : public FilesInUseTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTable, SaysWhetherAnotherHoldsTheFile) {
  const std::wstring path = folder_ + L"\\Molvenar.EXE";
  switch (GetParam().holder) {
    case Holder::kNone:
      Make(L"Molvenar.EXE");
      break;
    case Holder::kNoSharing:
      Make(L"Molvenar.EXE");
      Hold(path, GENERIC_READ, 0);
      break;
    case Holder::kReadSharing:
      Make(L"Molvenar.EXE");
      Hold(path, GENERIC_READ, FILE_SHARE_READ);
      break;
    case Holder::kRunning:
      Run(path);
      break;
    case Holder::kReadOnly:
      Make(L"Molvenar.EXE");
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
      break;
    case Holder::kMissing:
      break;
  }
  EXPECT_EQ(IsFileInUse(Narrow(path)), GetParam().inUse);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeTable,
    testing::Values(ProbeCase{"free", Holder::kNone, false},
                    ProbeCase{"open_without_sharing", Holder::kNoSharing, true},
                    ProbeCase{"open_with_read_sharing", Holder::kReadSharing, true},
                    ProbeCase{"running_program", Holder::kRunning, true},
                    ProbeCase{"read_only", Holder::kReadOnly, false},
                    ProbeCase{"missing", Holder::kMissing, false}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

// The held files of a tree, but not those of a folder or file left out,
// nor a read-only one nobody holds.
TEST_F(FilesInUseTest, FindsTheHeldFilesOfTheTreeOutsideWhatIsLeftOut) {
  Make(L"vrij.txt");
  const std::wstring held = Make(L"bin\\tool.dll");
  const std::wstring readOnly = Make(L"bin\\alleen-lezen.txt");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::wstring data = Make(L"DATA\\GLOBAL\\WINKEL.DAT");
  const std::wstring own = Make(L"Setup.exe");
  Hold(held, GENERIC_READ, FILE_SHARE_READ);
  Hold(data, GENERIC_READ | GENERIC_WRITE, 0);
  Hold(own, GENERIC_READ, 0);

  InUseSearch search;
  // Named as a user types them: another case, a trailing backslash.
  search.skippedFolders = {Narrow(folder_) + "\\data\\"};
  search.skippedFiles = {Narrow(folder_) + "\\SETUP.EXE"};
  const FilesInUse found = FindFilesInUse(Narrow(folder_) + "\\", search);
  // Only this process holds them, and the Restart Manager leaves it out.
  EXPECT_TRUE(found.programs.empty());
  EXPECT_EQ(found.files, std::vector<std::string>{Narrow(held)});
  EXPECT_EQ(found.foundBy, InUseFinder::kProbe);
}

TEST_F(FilesInUseTest, AFolderThatDoesNotExistHoldsNothing) {
  const FilesInUse found = FindFilesInUse(Narrow(folder_) + "\\NERGENS\\", InUseSearch{});
  EXPECT_FALSE(found.Any());
  EXPECT_EQ(found.foundBy, InUseFinder::kNone);
}

// A running program named by the Restart Manager where it answers, else its
// file found by the probe: either way the step learns of it.
TEST_F(FilesInUseTest, FindsARunningProgram) {
  Make(L"LEESMIJ.TXT");
  Run(folder_ + L"\\Molvenar.EXE");
  const FilesInUse found = FindFilesInUse(Narrow(folder_), InUseSearch{});
  ASSERT_TRUE(found.Any());
  if (found.foundBy == InUseFinder::kRestartManager) {
    EXPECT_EQ(found.programs.size(), 1u);
  } else {
    EXPECT_EQ(found.foundBy, InUseFinder::kProbe);
    EXPECT_EQ(found.files, std::vector<std::string>{Narrow(folder_) + "\\Molvenar.EXE"});
  }
  std::printf("[ found by ] %s\n",
              found.foundBy == InUseFinder::kRestartManager ? "the Restart Manager" : "the probe");
}

// A large tree keeps the caller's window answering while it is searched.
TEST_F(FilesInUseTest, PassesWhileALargeTreeIsSearched) {
  for (int i = 0; i < 2 * platform::kInUsePassEvery; ++i) Make(L"f" + std::to_wstring(i));
  int passes = 0;
  InUseSearch search;
  search.passing = [&] { ++passes; };
  EXPECT_FALSE(FindFilesInUse(Narrow(folder_), search).Any());
  // Once per kInUsePassEvery files walked, and again while they are probed.
  EXPECT_GE(passes, 2);
}

}  // namespace
