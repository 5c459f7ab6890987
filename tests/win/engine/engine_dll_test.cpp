// DelZip179.dll as the ZIP component meets it: loaded by path, exports by
// plain name, wide file names, and replacing files the way Windows allows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/file_system.h"
#include "platform/base/error.h"
#include "platform/base/files.h"
#include "platform/base/utf.h"
#include "engine/engine_abi.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_craft.h"

using platform::Narrow;
using platform::Widen;
using platform::WithSystemText;

namespace {

const std::string kPassword = "Test pw ";

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Names in the folder, files and folders alike, to see what was left.
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

std::string ReadAll(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out(GetFileSize(h, nullptr), '\0');
  DWORD got = 0;
  ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
  CloseHandle(h);
  return out.substr(0, got);
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(h);
}

// Through void*: FARPROC's own signature is not the export's.
template <typename F>
F Export(HMODULE dll, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  return tests::WriteArchive(entries, kPassword);
}

struct Reports {
  std::vector<int> errors;
  std::vector<std::string> texts;
  std::vector<std::string> skipped;
  int waits = 0;  // progress reports of no bytes: the engine waiting
};

void DZ_API Collect(const DZReport* r, void* user) {
  auto& reports = *static_cast<Reports*>(user);
  if (r->kind == DZ_REPORT_MESSAGE && r->error != 0) {
    reports.errors.push_back(r->error);
    reports.texts.push_back(r->text ? r->text : "");
  }
  if (r->kind == DZ_REPORT_PROGRESS && r->bytes == 0) ++reports.waits;
  if (r->kind == DZ_REPORT_SKIPPED) reports.skipped.push_back(r->entry);
}

class EngineDll : public testing::Test {
 protected:
  void SetUp() override {
    // A base folder with a name outside the ANSI code page.
    base_ = root_ + L"\\B\u00e4se \u65e5\u672c";
    ASSERT_TRUE(CreateDirectoryW(base_.c_str(), nullptr));
    dll_ = LoadLibraryW((ProgramFolder() + L"DelZip179.dll").c_str());
    ASSERT_NE(dll_, nullptr);
    unz_exec_ = Export<decltype(&DZ_UnzExec)>(dll_, "DZ_UnzExec");
    ASSERT_NE(unz_exec_, nullptr);
  }
  void TearDown() override {
    if (dll_) FreeLibrary(dll_);
  }

  int32_t Unpack(const std::string& archive_bytes, Reports& reports) {
    const std::wstring archive = root_ + L"\\archive.zip";
    WriteAll(archive, archive_bytes);
    const std::string archive_utf8 = Narrow(archive), base_utf8 = Narrow(base_);
    DZExecParams p{};
    p.size = sizeof p;
    p.archive = archive_utf8.c_str();
    p.base_folder = base_utf8.c_str();
    p.options = DZ_OPT_DIR_NAMES | DZ_OPT_OVERWRITE;
    p.password = kPassword.c_str();
    p.callback = Collect;
    p.user = &reports;
    return unz_exec_(&p);
  }

  tests::TempFolder folder_{"engine-dll"};
  std::wstring root_ = folder_.path().wstring(), base_;
  HMODULE dll_ = nullptr;
  decltype(&DZ_UnzExec) unz_exec_ = nullptr;
};

// Opened as a running program or a virus scanner holds it: others may read.
HANDLE HoldOpen(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

TEST_F(EngineDll, ExportsItsFunctionsByPlainName) {
  for (const char* name :
       {"DZ_UnzExec", "DZ_ZipExec", "DZ_Version", "DZ_PrivVersion", "DZ_Abort", "DZ_Path"})
    EXPECT_NE(GetProcAddress(dll_, name), nullptr) << name;
  const auto version = Export<decltype(&DZ_Version)>(dll_, "DZ_Version");
  EXPECT_EQ(version(), 179);
  const auto path = Export<decltype(&DZ_Path)>(dll_, "DZ_Path");
  wchar_t loaded[MAX_PATH];
  const DWORD n = GetModuleFileNameW(dll_, loaded, MAX_PATH);
  EXPECT_EQ(Widen(path()), std::wstring(loaded, n));
}

TEST_F(EngineDll, WritesWideNamesUnderBackslashFolders) {
  Reports reports;
  const int32_t result = Unpack(Archive({{"caf\xC3\xA9/cr\xC3\xA8me.txt", "room"},
                                         {"\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x86.txt", "te"}}),
                                reports);
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(reports.errors.empty());
  EXPECT_EQ(ReadAll(base_ + L"\\caf\u00e9\\cr\u00e8me.txt"), "room");
  EXPECT_EQ(ReadAll(base_ + L"\\\u65e5\u672c\\\u30c6.txt"), "te");
}

TEST_F(EngineDll, ReplacesAnExistingFile) {
  CreateDirectoryW((base_ + L"\\bin").c_str(), nullptr);
  WriteAll(base_ + L"\\bin\\tool.dll", "old tool");
  Reports reports;
  EXPECT_EQ(Unpack(Archive({{"bin/tool.dll", "new tool"}}), reports), 1);
  EXPECT_EQ(ReadAll(base_ + L"\\bin\\tool.dll"), "new tool");
  EXPECT_EQ(Names(base_ + L"\\bin"), std::vector<std::wstring>{L"tool.dll"});
}

// A running program keeps its file open: the entry fails, the old file
// stays whole, and no temporary copy is left beside it.
TEST_F(EngineDll, KeepsAFileThatIsHeldOpen) {
  const std::wstring target = base_ + L"\\Molvenar.EXE";
  WriteAll(target, "running program");
  const HANDLE held = HoldOpen(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Reports reports;
  const int32_t result =
      Unpack(Archive({{"Molvenar.EXE", "new program"}, {"b.txt", "b"}}), reports);
  CloseHandle(held);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(reports.errors, std::vector<int>{DZ_E_WRITE});
  EXPECT_EQ(reports.skipped, std::vector<std::string>{"Molvenar.EXE"});
  EXPECT_EQ(ReadAll(target), "running program");
  EXPECT_EQ(Names(base_).size(), 2u);  // Molvenar.EXE and b.txt only
  // The engine waited the whole time, giving its caller the chance to pass
  // messages, and then named the system's reason.
  EXPECT_EQ(reports.waits, platform::kHeldTries - 1);
  ASSERT_EQ(reports.texts.size(), 1u);
  const std::string message = "Cannot replace " + Narrow(target);
  EXPECT_TRUE(reports.texts[0] == WithSystemText(message, ERROR_ACCESS_DENIED) ||
              reports.texts[0] == WithSystemText(message, ERROR_SHARING_VIOLATION))
      << reports.texts[0];
}

// A virus scanner holds a freshly written file for a moment: the engine
// waits it out and replaces the file once it is let go.
TEST_F(EngineDll, WaitsForAFileHeldForAMoment) {
  const std::wstring target = base_ + L"\\Molvenar.EXE";
  WriteAll(target, "old program");
  const HANDLE held = HoldOpen(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread scanner([held] {
    Sleep(500);
    CloseHandle(held);
  });
  Reports reports;
  const int32_t result = Unpack(Archive({{"Molvenar.EXE", "new program"}}), reports);
  scanner.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(reports.errors.empty());
  EXPECT_GE(reports.waits, 1);
  EXPECT_EQ(ReadAll(target), "new program");
}

// Windows refuses to rename onto a read-only file; the engine clears the
// mark first.
TEST_F(EngineDll, ReplacesAReadOnlyFile) {
  const std::wstring target = base_ + L"\\LEESMIJ.TXT";
  WriteAll(target, "old");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  Reports reports;
  EXPECT_EQ(Unpack(Archive({{"LEESMIJ.TXT", "new"}}), reports), 1);
  EXPECT_TRUE(reports.errors.empty());
  EXPECT_EQ(ReadAll(target), "new");
}

}  // namespace
