// The wizard's extraction with the engine library that Setup.exe carries:
// deployed from the program's resource, loaded by the component, unpacking
// archives made by Info-ZIP.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "tests/support/temp_folder.h"
#include "tests/win/zip/test_support.h"
#include "transfer/extract.h"
#include "transfer/archive_road.h"

using platform::SetupError;
using platform::TranslateText;
using platform::Widen;

using transfer::ConfigureZipMaster;
using transfer::DeployExtractionEngine;
using transfer::EmbeddedData;
using transfer::ExtractArchive;

namespace {

const char* const kFiles[] = {"a.txt", "bin\\tool.dll", "FOTO\\a.jpg", "empty.txt"};

class RealEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    install_ = folder_.Text();
    ConfigureZipMaster(zip_);
    zip_.Password = "Test pw ";  // the fixtures' password, not the publisher's
    DeployExtractionEngine(zip_, EmbeddedData::FromProgramResource(), install_);
  }

  std::string Unpacked(const std::string& base, const char* name) { return ReadAll(base + name); }
  std::string Original(const char* name) {
    return ReadAll(FixturePath(std::string("content\\") + name));
  }

  tests::TempFolder folder_;
  std::string install_;
  platform::ZipExtractor zip_;
};

TEST_F(RealEngineTest, PayloadIsTheEngineLibraryByteForByte) {
  const std::string built = ReadAll(ProgramFolder() + "DelZip179.dll");
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(ReadAll(install_ + "DelZip179.dll"), built);
}

TEST_F(RealEngineTest, UnpacksWithFolderNamesReplacingFilesAndDeletesTheArchive) {
  // The second run finds every file there already, one of them changed.
  for (int run = 0; run < 2; ++run) {
    if (run == 1) WriteAll(install_ + "a.txt", "changed since");
    CopyFixture("sound.zip", install_ + "main.zip");
    ExtractArchive(zip_, install_ + "main.zip");
    for (const char* name : kFiles) EXPECT_EQ(Unpacked(install_, name), Original(name)) << name;
    EXPECT_FALSE(FileExists(install_ + "main.zip"));
    EXPECT_EQ(ListFolder(install_), "DelZip179.dll FOTO a.txt bin empty.txt");
  }
}

// Someone who may write in the installation folder must not swap the
// archive or the engine between their check or writing and their use. Both
// are held shared for reading only: the component's reading, the engine's
// load and its unpacking still work, and every pass over the window's
// messages meanwhile finds them untouchable. The archive is let go just in
// time to be deleted; the engine stays held for later extractions.
TEST_F(RealEngineTest, ArchiveAndEngineStayHeldUntilUsed) {
  const std::string archive = install_ + "main.zip";
  const std::string engine = install_ + "DelZip179.dll";
  CopyFixture("sound.zip", archive);
  auto held = std::make_unique<zipformat::InputFile>(archive);
  EXPECT_EQ(ChangesAllowed(archive), std::vector<std::string>{});
  EXPECT_EQ(ChangesAllowed(engine), std::vector<std::string>{});
  int passes = 0;
  std::vector<std::string> allowed;
  zip_.ProcessMessages = [&] {
    ++passes;
    for (const std::string& path : {archive, engine})
      for (const std::string& change : ChangesAllowed(path)) allowed.push_back(change + " " + path);
  };
  ExtractArchive(zip_, archive, std::move(held));
  EXPECT_GE(passes, 3);  // the directory read, the engine's reports, the batch's end
  EXPECT_EQ(allowed, std::vector<std::string>{});
  for (const char* name : kFiles) EXPECT_EQ(Unpacked(install_, name), Original(name)) << name;
  EXPECT_FALSE(FileExists(archive));
  EXPECT_EQ(ChangesAllowed(engine), std::vector<std::string>{});
  // A second deployment lets the first library go before replacing it.
  DeployExtractionEngine(zip_, EmbeddedData::FromProgramResource(), install_);
  EXPECT_EQ(ChangesAllowed(engine), std::vector<std::string>{});
}

TEST_F(RealEngineTest, DataFolderUsesTheInstalledEngineAndGetsNoCopy) {
  const std::string data = install_ + "DATA\\";
  CreateDirectoryW(Widen(data).c_str(), nullptr);
  CopyFixture("sound.zip", data + "data.zip");
  ExtractArchive(zip_, data + "data.zip");
  EXPECT_EQ(Unpacked(data, "FOTO\\a.jpg"), Original("FOTO\\a.jpg"));
  EXPECT_FALSE(FileExists(data + "DelZip179.dll"));
  EXPECT_FALSE(FileExists(data + "data.zip"));
}

TEST_F(RealEngineTest, WrongPasswordRaisesAndKeepsTheArchive) {
  zip_.Password = "wrong pw";
  CopyFixture("sound.zip", install_ + "main.zip");
  std::string raised;
  try {
    ExtractArchive(zip_, install_ + "main.zip");
  } catch (const SetupError& e) {
    raised = e.what();
  }
  const std::string prefix = TranslateText("Unzip Error:");
  ASSERT_EQ(raised.compare(0, prefix.size(), prefix), 0) << raised;
  EXPECT_NE(zip_.ErrCode(), 0);
  EXPECT_FALSE(zip_.ErrMessage().empty());
  EXPECT_TRUE(FileExists(install_ + "main.zip"));
  EXPECT_FALSE(FileExists(install_ + "a.txt"));
}

// The engine's total progress reaches whoever follows the archive's road:
// the end of the read, the percentages, the end of the batch.
TEST_F(RealEngineTest, RoadTellsEndOfReadThenPercentagesThenEndOfBatch) {
  struct Recorder : transfer::ArchiveEvents {
    std::vector<int> perCents;
    void UnpackProgress(int32_t perCent) override { perCents.push_back(perCent); }
  } recorder;
  platform::HttpClient http;
  const transfer::ArchiveParts parts{http, zip_, nullptr, {&recorder}};
  CopyFixture("sound.zip", install_ + "main.zip");
  transfer::ArchiveRoad(parts, "main.zip", install_).Unpack();
  // The component's own handler is back once the road has passed.
  EXPECT_FALSE(zip_.OnTotalProgress);

  const std::vector<int>& positions = recorder.perCents;
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions.front(), 101);
  EXPECT_EQ(positions.back(), 101);
  const std::vector<int> middle(positions.begin() + 1, positions.end() - 1);
  for (size_t i = 0; i < middle.size(); ++i) {
    EXPECT_GE(middle[i], 0);
    EXPECT_LE(middle[i], 100);
    if (i > 0) {
      EXPECT_GE(middle[i], middle[i - 1]);
    }
  }
  EXPECT_EQ(middle.back(), 100);
}

}  // namespace
