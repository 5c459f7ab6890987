// Replacing and creating files past a program that holds them for a moment,
// as a virus scanner does with a file just written.
#include "platform/base/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/base/utf.h"
#include "tests/support/temp_folder.h"

using platform::Narrow;
using platform::Widen;

namespace {

// Creates an empty file and fails if the path exists already. A failed ASSERT leaves only this
// helper, not the test that called it.
void HeldFilesWrite(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

// Each test starts with two files side by side: from_ holds "new" and to_ holds "old", so their
// contents show afterwards whether the replacement took place. waits_ counts the calls of
// waiting_, the callback handed to the code under test.
class HeldFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The names are appended without a separator, so the folder's text has to end with one for the
    // files to lie inside it.
    from_ = folder_ + L"new.tmp";
    to_ = folder_ + L"target.dll";
    Write(from_, "new");
    Write(to_, "old");
  }

  static void Write(const std::wstring& path, const std::string& text) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
  }
  // Gives the first 64 bytes at most. Every failed open reads as "<missing>", also that of a file
  // someone still holds without sharing or has open for writing.
  static std::string Read(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[64];
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    return std::string(buffer, got);
  }
  // Opens path as a scanner does; the handle goes after holdMs on a thread
  // of its own, or at the end of the test for holdMs < 0.
  void Hold(const std::wstring& path, int holdMs) {
    // Sharing only reading lets others read the file, but refuses them writing, deleting and
    // renaming over it while the handle is open.
    held_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr);
    ASSERT_NE(held_, INVALID_HANDLE_VALUE);
    if (holdMs >= 0) {
      scanner_ = std::thread([h = held_, holdMs] {
        Sleep(static_cast<DWORD>(holdMs));
        CloseHandle(h);
      });
      // The thread has its own copy of the handle and closes it; with held_ reset, LetGo does not
      // close it a second time.
      held_ = INVALID_HANDLE_VALUE;
    }
  }
  // Each test that calls Hold must call this before it ends: destroying a std::thread that was not
  // joined terminates the program, and an open handle can keep the temporary folder from being
  // removed.
  void LetGo() {
    if (scanner_.joinable()) scanner_.join();
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
  }

  // temp_ must stay ahead of folder_, which is initialised from it; from_ and to_ stay empty until
  // SetUp.
  tests::TempFolder temp_{"held-files"};
  std::wstring folder_ = Widen(temp_.Text()), from_, to_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
  std::thread scanner_;
  int waits_ = 0;
  std::function<void()> waiting_ = [this] { ++waits_; };
};

TEST_F(HeldFiles, ReplacesAFreeTargetAtOnce) {
  EXPECT_EQ(platform::ReplaceFileWaiting(from_.c_str(), to_.c_str(), waiting_),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Read(to_), "new");
  EXPECT_EQ(Read(from_), "<missing>");
  EXPECT_EQ(waits_, 0);
}

TEST_F(HeldFiles, ClearsTheReadOnlyMarkOfTheTarget) {
  ASSERT_TRUE(SetFileAttributesW(to_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(platform::ReplaceFileWaiting(from_.c_str(), to_.c_str(), waiting_),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Read(to_), "new");
  // The mark belonged to the file that was replaced and must not pass to the new one.
  EXPECT_FALSE(GetFileAttributesW(to_.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(HeldFiles, WaitsForATargetHeldForAMoment) {
  // The hold of 400 ms has to outlast the first try, which gives at least one wait, and end before
  // the tries run out, which keeps the count below kHeldTries - 1.
  Hold(to_, 400);
  const DWORD result = platform::ReplaceFileWaiting(from_.c_str(), to_.c_str(), waiting_);
  LetGo();
  EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Read(to_), "new");
  EXPECT_GE(waits_, 1);
  EXPECT_LT(waits_, platform::kHeldTries - 1);
}

TEST_F(HeldFiles, GivesUpOnATargetHeldThroughoutWithTheLastError) {
  Hold(to_, -1);
  const DWORD result = platform::ReplaceFileWaiting(from_.c_str(), to_.c_str(), waiting_);
  LetGo();
  EXPECT_TRUE(platform::IsHeldError(result)) << result;
  // Waits come only between tries, none after the last: five tries, for example, would make four
  // waits.
  EXPECT_EQ(waits_, platform::kHeldTries - 1);
  EXPECT_EQ(Read(to_), "old");
  EXPECT_EQ(Read(from_), "new");
}

TEST_F(HeldFiles, OtherFailuresEndAtOnce) {
  // A missing source is not a held file, so trying again is no use: the error comes back without a
  // single wait.
  const DWORD result =
      platform::ReplaceFileWaiting((folder_ + L"missing.tmp").c_str(), to_.c_str(), waiting_);
  EXPECT_EQ(result, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(waits_, 0);
  EXPECT_EQ(Read(to_), "old");
}

// The download's file is created the same way: a held file is waited for.
TEST_F(HeldFiles, CreatesAFileOnceItIsLetGo) {
  // Opened with no sharing at all, stricter than Hold, and before the thread exists, so a failed
  // ASSERT leaves no thread unjoined.
  const HANDLE exclusive =
      CreateFileW(to_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  std::thread scanner([exclusive] {
    Sleep(400);
    CloseHandle(exclusive);
  });
  HANDLE created = INVALID_HANDLE_VALUE;
  const DWORD result = platform::RetryWhileHeld(
      [&] {
        // The lambda reports only true or false, so the error code has to come from the thread's
        // last error; another call after CreateFileW could overwrite it.
        created = CreateFileW(to_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        return created != INVALID_HANDLE_VALUE;
      },
      waiting_);
  scanner.join();
  EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_GE(waits_, 1);
  // This handle shares nothing, so it must be closed or Read would give "<missing>". CREATE_ALWAYS
  // emptied the file, hence "" and not "old".
  if (created != INVALID_HANDLE_VALUE) CloseHandle(created);
  EXPECT_EQ(Read(to_), "");
}

// Writing a copy beside a file and renaming it over the file, as the
// deployment of the engine, setuptool and the signing do.
TEST_F(HeldFiles, WritesBesideThenReplacesAHeldReadOnlyTarget) {
  ASSERT_TRUE(SetFileAttributesW(to_.c_str(), FILE_ATTRIBUTE_READONLY));
  Hold(to_, 400);
  // from_ is the place for the copy here and still holds "new" from SetUp, so an old copy is in
  // the way as well as a target that is both read-only and held.
  const platform::BesideOutcome outcome = platform::WriteBesideThenReplace(
      Narrow(to_), Narrow(from_), platform::BesideCopy::kWaiting,
      [](platform::NewFile& file) { return file.Write("fresh", 5) && file.Flush(); }, waiting_);
  LetGo();
  EXPECT_EQ(outcome.step, platform::BesideStep::kDone);
  EXPECT_EQ(Read(to_), "fresh");
  EXPECT_EQ(Read(from_), "<missing>");
  EXPECT_GE(waits_, 1);
}

TEST_F(HeldFiles, AFailedWriteLeavesTheTargetAndRemovesTheCopy) {
  // The four bytes are written, but the callback returns false, and that alone makes the step
  // count as failed.
  const platform::BesideOutcome outcome = platform::WriteBesideThenReplace(
      Narrow(to_), Narrow(from_), platform::BesideCopy::kNew,
      [](platform::NewFile& file) { return file.Write("half", 4) && false; }, waiting_);
  EXPECT_EQ(outcome.step, platform::BesideStep::kWrite);
  EXPECT_EQ(Read(to_), "old");
  EXPECT_EQ(Read(from_), "<missing>");
}

TEST_F(HeldFiles, WhatTheWritingThrowsPassesWithTheCopyRemoved) {
  // An exception is not turned into an outcome as a false return is: it reaches the caller, after
  // the same tidying up. The waiting callback may be null.
  EXPECT_THROW(platform::WriteBesideThenReplace(
                   Narrow(to_), Narrow(from_), platform::BesideCopy::kNew,
                   [](platform::NewFile&) -> bool { throw std::runtime_error("stop"); }, nullptr),
               std::runtime_error);
  EXPECT_EQ(Read(to_), "old");
  EXPECT_EQ(Read(from_), "<missing>");
}

// A fresh copy is never written into an old one that cannot be removed.
TEST_F(HeldFiles, AnOldCopyThatStaysIsNotWrittenInto) {
  // The open handle does not share deletion, so the old copy cannot be removed and creating a new
  // one meets an existing file.
  Hold(from_, -1);
  const platform::BesideOutcome outcome = platform::WriteBesideThenReplace(
      Narrow(to_), Narrow(from_), platform::BesideCopy::kNew,
      [](platform::NewFile& file) { return file.Write("x", 1); }, nullptr);
  LetGo();
  EXPECT_EQ(outcome.step, platform::BesideStep::kCreate);
  EXPECT_TRUE(platform::IsExistsError(outcome.error)) << outcome.error;
  EXPECT_EQ(Read(to_), "old");
  EXPECT_EQ(Read(from_), "new");
}

// A path reached below a folder holds each folder on the way, so nobody can
// rename one (to put a junction in its place) until the change is made;
// the change itself goes through, and the folders are free again after.
TEST(PathBelow, HoldsEachFolderOnTheWayUntilItGoes) {
  tests::TempFolder temp("path-below");
  const std::wstring root = Widen(temp.Text());
  ASSERT_TRUE(CreateDirectoryW((root + L"a").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((root + L"a\\b").c_str(), nullptr));
  HeldFilesWrite(root + L"a\\b\\c.txt");
  std::unique_ptr<platform::PathBelow> at;
  std::string why;
  // The path is relative to the root and uses forward slashes; why is printed if the file is not
  // reached.
  ASSERT_EQ(platform::PathBelow::Open(temp.Text(), "a/b/c.txt", at, why), platform::Reach::kReached)
      << why;
  EXPECT_TRUE(at->Exists());
  // Both levels are tried, since renaming the outer folder would redirect the path just as well as
  // renaming the inner one.
  EXPECT_FALSE(MoveFileExW((root + L"a").c_str(), (root + L"x").c_str(), 0));
  EXPECT_FALSE(MoveFileExW((root + L"a\\b").c_str(), (root + L"a\\x").c_str(), 0));
  // The file goes while the folders are still held: the hold must not block the object's own
  // change. 0 means no error.
  EXPECT_EQ(at->RemoveFile(nullptr), 0u);
  EXPECT_EQ(GetFileAttributesW((root + L"a\\b\\c.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // Destroying the object is what frees the folders.
  at.reset();
  // The inner folder goes first, as its path through a is no longer valid once a is renamed.
  EXPECT_TRUE(MoveFileExW((root + L"a\\b").c_str(), (root + L"a\\x").c_str(), 0));
  EXPECT_TRUE(MoveFileExW((root + L"a").c_str(), (root + L"y").c_str(), 0));
}

}  // namespace
