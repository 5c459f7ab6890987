/*
 * Checks the steps from embedded engine library to unpacked archive on a real ZipExtractor.
 * Deployment writes the library into a folder and then points DLLDirectory at it, which is where
 * extraction loads its engine from. The extraction tests point it at a scripted engine instead,
 * steered through FAKE_ENGINE_SCRIPT and observed through FAKE_ENGINE_SEEN. Both are process-wide
 * environment variables, so a test has to set its script before it extracts. The archive is
 * deleted after success and kept after a failure.
 */
#include "transfer/extract.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/files.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "setup_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/win/zip/test_support.h"

using platform::Format;
using platform::ResourceText;
using platform::SetupError;
using platform::SystemText;
using platform::TranslateText;
using platform::Widen;
using platform::WithSystemText;

using transfer::ConfigureZipMaster;
using transfer::DeployExtractionEngine;
using transfer::EmbeddedData;
using transfer::ExtractArchive;

using platform::ZipExtractor;

namespace {

EmbeddedData Payload(const std::string& bytes) {
  return EmbeddedData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Returns the message of the SetupError that step raises, or a marker that matches no expected
// message. Any other exception passes through and fails the test.
std::string Raised(const std::function<void()>& step) {
  try {
    step();
  } catch (const SetupError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(DeployExtractionEngine, WritesThePayloadThenPointsTheComponentAtIt) {
  tests::TempFolder folder;
  ZipExtractor zip;
  // A first run, then a second one over the library the first one left.
  for (const std::string& bytes : {std::string("MZ first library"), std::string(200000, 'L')}) {
    DeployExtractionEngine(zip, Payload(bytes), folder.Text());
    EXPECT_EQ(ReadAll(folder.Text() + "DelZip179.dll"), bytes);
    EXPECT_EQ(zip.DLLDirectory, folder.Text());
    // The library must be the only file left, so a temporary file that stayed behind would fail
    // here.
    EXPECT_EQ(ListFolder(folder.Text()), "DelZip179.dll");
  }
}

TEST(DeployExtractionEngine, MissingFolderCannotBeCreated) {
  tests::TempFolder folder;
  ZipExtractor zip;
  // A marker value: finding it unchanged afterwards shows that the component is not pointed at a
  // folder where the write failed.
  zip.DLLDirectory = "before";
  const std::string missing = folder.Text() + "nope\\";
  EXPECT_EQ(Raised([&] { DeployExtractionEngine(zip, Payload("MZ"), missing); }),
            WithSystemText(Format(ResourceText("Cannot create file %s").c_str(),
                                  (missing + "DelZip179.dll").c_str()),
                           ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(zip.DLLDirectory, "before");
}

TEST(DeployExtractionEngine, LibraryHeldOpenStaysWholeAndUntouched) {
  tests::TempFolder folder;
  ZipExtractor zip;
  const std::string path = folder.Text() + "DelZip179.dll";
  WriteAll(path, "the good library");
  // Share mode 0 refuses every other open of the file while this handle lives.
  HANDLE held = CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int passes = 0;
  zip.ProcessMessages = [&] { ++passes; };
  const std::string raised =
      Raised([&] { DeployExtractionEngine(zip, Payload("new"), folder.Text()); });
  // Has to come before ReadAll below, which could not open the file while this handle shares
  // nothing.
  CloseHandle(held);
  // Waited for the whole time, with the window's messages passed, then given
  // up with the system's reason.
  EXPECT_EQ(passes, platform::kHeldTries - 1);
  const std::string message = Format(ResourceText("Cannot create file %s").c_str(), path.c_str());
  // Either code is accepted, since Windows can report a file held open by another handle in both
  // ways.
  EXPECT_TRUE(raised == WithSystemText(message, ERROR_ACCESS_DENIED) ||
              raised == WithSystemText(message, ERROR_SHARING_VIOLATION))
      << raised;
  EXPECT_EQ(zip.DLLDirectory, "");
  EXPECT_EQ(ReadAll(path), "the good library");
  EXPECT_EQ(ListFolder(folder.Text()), "DelZip179.dll");
}

// ExtractArchive around the scripted engine, which unpacks nothing.
class ExtractArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    archive_ = folder_.Text() + "main.zip";
    CopyFixture("sound.zip", archive_);
    // Emptied so that a record left by an earlier test in this process cannot satisfy a check on
    // it.
    SetEnv("FAKE_ENGINE_SEEN", "");
    zip_.DLLDirectory = ProgramFolder() + "fake_v300\\";
  }

  // Declared first and so destroyed last, after the component that works in it.
  tests::TempFolder folder_;
  std::string archive_;
  ZipExtractor zip_;
};

TEST_F(ExtractArchiveTest, UnpacksBesideTheArchiveThenDeletesIt) {
  // An empty script gives one empty step that matches nothing, so the engine records its
  // parameters and returns its default result, 1.
  SetEnv("FAKE_ENGINE_SCRIPT", "");
  ExtractArchive(zip_, archive_);
  EXPECT_EQ(zip_.ExtrBaseDir, folder_.Text());
  // The bars on both sides make the whole base field match, not just the start of a longer path.
  EXPECT_NE(GetEnv("FAKE_ENGINE_SEEN").find("|base=" + folder_.Text() + "|"), std::string::npos);
  EXPECT_FALSE(FileExists(archive_));
}

// What a publisher serves when there is no upgrade: nothing to unpack, no
// failure, and the archive goes as after any extraction.
TEST_F(ExtractArchiveTest, ArchiveWithoutEntriesIsASuccess) {
  SetEnv("FAKE_ENGINE_SCRIPT", "");
  // Takes the place of the sound.zip that SetUp copied to the same path.
  CopyFixture("empty.zip", archive_);
  ExtractArchive(zip_, archive_);
  EXPECT_EQ(zip_.ErrCode(), 0);
  EXPECT_EQ(zip_.ErrMessage(), "");
  EXPECT_FALSE(FileExists(archive_));
  EXPECT_EQ(ListFolder(folder_.Text()), "");
}

// A scripted failure and the text expected behind "Unzip Error:". Steps in script are split at
// semicolons and their fields at colons. The expected text is a function because the temporary
// folder's path is known only at run time.
struct RaiseCase {
  const char* what;
  const char* script;
  bool engineMissing;
  std::function<std::string(const std::string& folder)> detail;
};

class ExtractArchiveRaiseTest : public ExtractArchiveTest,
                                public testing::WithParamInterface<RaiseCase> {};

TEST_P(ExtractArchiveRaiseTest, FailureRaisesUnzipErrorAndKeepsTheArchive) {
  SetEnv("FAKE_ENGINE_SCRIPT", GetParam().script);
  // The temporary folder holds the archive but no library, so loading the engine fails before any
  // script is played.
  if (GetParam().engineMissing) zip_.DLLDirectory = folder_.Text();
  EXPECT_EQ(Raised([&] { ExtractArchive(zip_, archive_); }),
            TranslateText("Unzip Error:") + GetParam().detail(folder_.Text()));
  EXPECT_TRUE(FileExists(archive_));
}

// In the first row the engine reports error 5 with the text "FOTO/a.jpg: wrong password", then a
// skip with the same code. The message must survive that skip, with its slash turned into a
// backslash. A skip alone leaves the text after its code empty, hence "14: ".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractArchiveRaiseTest,
    testing::Values(RaiseCase{"engine_error", "message:5:FOTO/a.jpg: wrong password;skip:5", false,
                              [](const std::string&) { return "5: FOTO\\a.jpg: wrong password"; }},
                    RaiseCase{"engine_skip_only", "skip:14", false,
                              [](const std::string&) { return "14: "; }},
                    RaiseCase{"engine_result", "result:-2", false,
                              [](const std::string&) { return "1102: DLL Error - Aborting"; }},
                    RaiseCase{"own_failure", "", true,
                              [](const std::string& f) {
                                return "1006: Failed to load " + f + "DelZip179.dll\r\n" +
                                       SystemText(ERROR_MOD_NOT_FOUND);
                              }}),
    [](const testing::TestParamInfo<RaiseCase>& info) { return info.param.what; });

TEST(ConfigureZipMaster, PasswordGoesExactlyAsStored) {
  ZipExtractor zip;
  ConfigureZipMaster(zip);
  // Compared without printing: the password is never shown.
  EXPECT_TRUE(zip.Password == settings::kArchivePassword);
  EXPECT_EQ(zip.Password.size(), 8u);
  // Compared as a whole, so an additional option bit fails as surely as a missing one.
  EXPECT_EQ(zip.ExtrOptions, ZipExtractor::ExtrDirNames | ZipExtractor::ExtrOverWrite);
  EXPECT_EQ(zip.PasswordReqCount(), 1);
}

}  // namespace
