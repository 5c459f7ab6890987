#include "platform/zip/zip_extractor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/support/temp_folder.h"
#include "tests/win/zip/test_support.h"

using platform::SystemText;
using platform::Widen;

using platform::ZipExtractor;

namespace {

// The places a row works with: a folder holding a copy of the sound
// archive, and the folders of the stand-in engines.
struct Places {
  std::string work;     // ends with a backslash
  std::string archive;  // work + "sound.zip"
  // The fakes share the file name DelZip179.dll, so each has a folder of its own beside the test
  // program.
  std::string Engine(const char* fake) const { return ProgramFolder() + fake + "\\"; }
};

class ComponentTest : public testing::Test {
 protected:
  // Leaves a setup in which an extraction succeeds: a sound archive, an existing base folder and
  // an engine that is accepted. Each test then changes just what it is about.
  void SetUp() override {
    places_.work = folder_.Text();
    places_.archive = places_.work + "sound.zip";
    CopyFixture("sound.zip", places_.archive);
    SetEnv("FAKE_ENGINE_SCRIPT", "");
    SetEnv("FAKE_ENGINE_SEEN", "");
    SetEnv("FAKE_ENGINE_ERROR_MODE", "");
    zip_.ExtrBaseDir = places_.work;
    zip_.DLLDirectory = places_.Engine("fake_v300");
  }

  tests::TempFolder folder_;
  Places places_;
  ZipExtractor zip_;
};

struct FailureCase {
  const char* what;
  std::function<void(ZipExtractor&, const Places&)> arrange;  // before the archive is named
  const char* script;                                         // the engine's reports
  // A function rather than a string, because some texts contain the work folder, which is known
  // only once the test runs.
  std::function<std::string(const Places&)> text;
  int32_t errCode;
  bool engineFinished;  // it ran to its end (the fake then notes its settings)
};

class FailureTableTest : public ComponentTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTableTest, RecordsItsCodeAndTextAndRaisesNothing) {
  const FailureCase& c = GetParam();
  SetEnv("FAKE_ENGINE_SCRIPT", c.script);
  // The sound archive is named first, so a row that names no other file starts with a readable
  // directory, and a row that does name one replaces it.
  zip_.SetZipFileName(places_.archive);
  c.arrange(zip_, places_);
  // No try block is needed: an exception leaving Extract would itself fail the test.
  zip_.Extract();
  EXPECT_EQ(zip_.ErrCode(), c.errCode);
  EXPECT_EQ(zip_.ErrMessage(), c.text(places_));
  // SetUp emptied the variable, so any text in it was noted during this extraction.
  EXPECT_EQ(!GetEnv("FAKE_ENGINE_SEEN").empty(), c.engineFinished);
  // A bare file name matches a loaded library from whatever folder, so this covers every fake.
  EXPECT_EQ(GetModuleHandleW(L"DelZip179.dll"), nullptr) << "the engine stays loaded";
}

void Name(ZipExtractor& zip, const std::string& path) { zip.SetZipFileName(path); }

// Codes 1001 to 1007 are failures before the engine does its work. Engine results -1 and -5 become
// 1101 and 1105, another negative result such as -7 becomes 1100, and an error message from the
// engine keeps its own code, here 5, with slashes turned into backslashes.
const FailureCase kFailures[] = {
    {"no archive named", [](ZipExtractor& z, const Places&) { Name(z, ""); }, "",
     [](const Places&) { return "Error - no zip file specified!"; }, 1001, false},
    {"directory read failed part-way",
     [](ZipExtractor& z, const Places& p) {
       // A directory that breaks off while being read leaves the component as if no archive had
       // been named, hence the same 1001 as in the row above.
       CopyFixture("damaged.zip", p.work + "damaged.zip");
       Name(z, p.work + "damaged.zip");
     },
     "", [](const Places&) { return "Error - no zip file specified!"; }, 1001, false},
    {"archive missing", [](ZipExtractor& z, const Places& p) { Name(z, p.work + "none.zip"); }, "",
     [](const Places&) { return "Zip file could not be opened"; }, 1002, false},
    {"not a zip archive",
     [](ZipExtractor& z, const Places& p) {
       CopyFixture("notzip.zip", p.work + "notzip.zip");
       Name(z, p.work + "notzip.zip");
     },
     "", [](const Places&) { return "This archive is not a valid Zip archive"; }, 1003, false},
    {"base folder missing",
     [](ZipExtractor& z, const Places& p) { z.ExtrBaseDir = p.work + "nope"; }, "",
     [](const Places& p) { return "Extract directory '" + p.work + "nope\\' must exist"; }, 1004,
     false},
    {"base folder not writable",
     [](ZipExtractor& z, const Places&) { z.ExtrBaseDir = "Z:\\proc\\"; }, "",
     [](const Places&) { return "Cannot write to Z:\\proc\\"; }, 1005, false},
    {"engine not in its folder", [](ZipExtractor& z, const Places& p) { z.DLLDirectory = p.work; },
     "",
     [](const Places& p) {
       // The second line is the system's own wording, fetched at run time so that the row holds in
       // any display language.
       return "Failed to load " + p.work + "DelZip179.dll\r\n" + SystemText(ERROR_MOD_NOT_FOUND);
     },
     1006, false},
    {"no engine folder set", [](ZipExtractor& z, const Places&) { z.DLLDirectory = ""; }, "",
     [](const Places&) { return "Failed to load DelZip179.dll"; }, 1006, false},
    {"engine too old",
     [](ZipExtractor& z, const Places& p) { z.DLLDirectory = p.Engine("fake_v178"); }, "",
     [](const Places&) { return "Unable to load fake engine fake_v178 - It is old or corrupt"; },
     1007, false},
    {"engine too new",
     [](ZipExtractor& z, const Places& p) { z.DLLDirectory = p.Engine("fake_v301"); }, "",
     [](const Places&) { return "Unable to load fake engine fake_v301 - It is old or corrupt"; },
     1007, false},
    {"engine export missing",
     [](ZipExtractor& z, const Places& p) { z.DLLDirectory = p.Engine("fake_no_path"); }, "",
     [](const Places& p) {
       return "Unable to load " + p.Engine("fake_no_path") + "DelZip179.dll - It is old or corrupt";
     },
     1007, false},
    {"engine cancelled", [](ZipExtractor&, const Places&) {}, "result:-1",
     [](const Places&) { return "DLL Error - User Cancelled"; }, 1101, true},
    {"engine invalid structure", [](ZipExtractor&, const Places&) {}, "result:-5",
     [](const Places&) { return "DLL Error - Invalid structure"; }, 1105, true},
    {"engine other negative result", [](ZipExtractor&, const Places&) {}, "result:-7",
     [](const Places&) { return "critical DLL Error -7"; }, 1100, true},
    {"engine error with its text", [](ZipExtractor&, const Places&) {},
     "message:5:bin/tool.dll: wrong password;skip:5",
     [](const Places&) { return "bin\\tool.dll: wrong password"; }, 5, true},
    {"informational messages only", [](ZipExtractor&, const Places&) {},
     "message:0:Unpacking a.txt", [](const Places&) { return ""; }, 0, true},
    {"handler failed",
     [](ZipExtractor& z, const Places&) {
       z.OnTotalProgress = [](ZipExtractor&, int64_t, int32_t perCent) {
         // The first report, 5 of 10, arrives as 50 and throws. The engine then does not reach its
         // end, so the row expects no noted settings. The closing 101 is let through.
         if (perCent != 101) throw std::runtime_error("handler failed");
       };
     },
     "total:10;progress:5;progress:5",
     [](const Places&) { return "DLL Error - Exception in handler "; }, 1103, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, FailureTableTest, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "no
                           // archive named" becomes "no_archive_named". Two rows must not become
                           // equal this way, since names within a suite have to be unique.
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(ComponentTest, NamingAnArchiveReadsItsDirectoryAtOnce) {
  std::vector<std::pair<int64_t, int32_t>> events;
  int pumps = 0;
  zip_.OnTotalProgress = [&](ZipExtractor&, int64_t total, int32_t perCent) {
    events.emplace_back(total, perCent);
  };
  zip_.ProcessMessages = [&] { ++pumps; };

  zip_.SetZipFileName(places_.archive);
  EXPECT_EQ(zip_.Entries().size(), 6u);  // a.txt bin/ bin/tool.dll FOTO/ FOTO/a.jpg empty.txt
  // 101 is no percentage: it marks the end of a batch and comes with a total of 0.
  EXPECT_EQ(events, (std::vector<std::pair<int64_t, int32_t>>{{0, 101}}));
  EXPECT_EQ(pumps, 1);

  // Without an end record the read is no batch: no event, no pump.
  CopyFixture("notzip.zip", places_.work + "notzip.zip");
  zip_.SetZipFileName(places_.work + "notzip.zip");
  EXPECT_TRUE(zip_.Entries().empty());
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(pumps, 1);
  // The text is there without any call to Extract, since naming the archive already reads it.
  EXPECT_EQ(zip_.ErrMessage(), "This archive is not a valid Zip archive");
}

TEST_F(ComponentTest, ProgressFollowsTheEngineThenEndsTheBatch) {
  SetEnv("FAKE_ENGINE_SCRIPT", "total:1000;progress:250;message:0:info;progress:250;progress:500");
  // Named before the handlers are set, so the event and the pump of the directory read are not
  // counted below.
  zip_.SetZipFileName(places_.archive);
  std::vector<std::pair<int64_t, int32_t>> events;
  int pumps = 0;
  zip_.OnTotalProgress = [&](ZipExtractor&, int64_t total, int32_t perCent) {
    events.emplace_back(total, perCent);
  };
  zip_.ProcessMessages = [&] { ++pumps; };

  zip_.Extract();
  EXPECT_EQ(zip_.ErrCode(), 0);
  // Progress amounts add up: 250, 500 and 1000 of 1000 give 25, 50 and 100. Neither the total nor
  // the message raises an event, though both are pumped.
  EXPECT_EQ(events, (std::vector<std::pair<int64_t, int32_t>>{
                        {1000, 25}, {1000, 50}, {1000, 100}, {0, 101}}));
  EXPECT_EQ(pumps, 6);  // five reports and the end of the batch
}

TEST_F(ComponentTest, GivesTheEngineItsSettings) {
  SetEnv("FAKE_ENGINE_SCRIPT", "password");
  zip_.ExtrOptions = ZipExtractor::ExtrDirNames | ZipExtractor::ExtrOverWrite;
  // The trailing space must reach the engine; the brackets in the expected text make it visible.
  zip_.Password = "pass wd ";
  // A count of 20 is cut to 15, both when read back and in what the engine receives.
  zip_.SetPasswordReqCount(20);
  zip_.Verbose = true;
  zip_.Trace = false;
  // The engine must still see the base folder with its backslash, which the component adds.
  zip_.ExtrBaseDir = places_.work.substr(0, places_.work.size() - 1);  // no trailing backslash
  zip_.SetZipFileName(places_.archive);
  EXPECT_EQ(zip_.PasswordReqCount(), 15);

  zip_.Extract();
  EXPECT_EQ(GetEnv("FAKE_ENGINE_SEEN"),
            "archive=" + places_.archive + "|base=" + places_.work + "|options=3" +
                "|password=[pass wd ]|requests=15|verbose=1|trace=0|names=0|answer=");
}

TEST_F(ComponentTest, LoadsTheEngineQuietlyForEachExtractionAndReleasesIt) {
  // The full path makes the later lookups ask for this very library, not one of the same name
  // elsewhere.
  const std::wstring engine = Widen(places_.Engine("fake_v300") + "DelZip179.dll");
  SetEnv("FAKE_ENGINE_SCRIPT", "total:1;progress:1");
  zip_.SetZipFileName(places_.archive);
  bool loadedDuringRun = false;
  zip_.OnTotalProgress = [&](ZipExtractor&, int64_t, int32_t perCent) {
    // The closing 101 is not sampled, so the answer comes from a report made while the engine was
    // running.
    if (perCent != 101) loadedDuringRun = GetModuleHandleW(engine.c_str()) != nullptr;
  };
  // A mode unlike the one expected during loading, so the check after each run can tell a restored
  // mode from one left behind.
  const UINT callerMode = SEM_NOOPENFILEERRORBOX;
  const UINT previous = SetErrorMode(callerMode);
  for (int run = 0; run < 2; ++run) {
    // Cleared for each run, otherwise the second could pass on what the first load noted.
    SetEnv("FAKE_ENGINE_ERROR_MODE", "");
    loadedDuringRun = false;
    zip_.Extract();
    EXPECT_EQ(GetEnv("FAKE_ENGINE_ERROR_MODE"),
              std::to_string(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX));
    EXPECT_TRUE(loadedDuringRun);
    EXPECT_EQ(GetModuleHandleW(engine.c_str()), nullptr);
    EXPECT_EQ(GetErrorMode(), callerMode);
  }
  SetErrorMode(previous);
}

TEST_F(ComponentTest, NeverLoadsAnEngineFromTheCurrentFolder) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  // Puts a loadable engine in the current folder, where a search by bare file name could find it.
  SetCurrentDirectoryW(Widen(places_.Engine("fake_v300")).c_str());
  zip_.SetZipFileName(places_.archive);
  // Neither an unset folder nor one without the library may fall back to the current folder.
  for (const std::string& dir : {std::string(), places_.work}) {
    zip_.DLLDirectory = dir;
    zip_.Extract();
    EXPECT_EQ(zip_.ErrCode(), 1006) << dir;
    EXPECT_EQ(GetEnv("FAKE_ENGINE_ERROR_MODE"), "") << "the library was loaded";
  }
  // The current folder belongs to the whole process, so later tests need it put back; the EXPECT
  // checks above do not return early.
  SetCurrentDirectoryW(previous);
}

TEST_F(ComponentTest, EngineFolderBeginningWithDotIsBesideTheProgram) {
  zip_.DLLDirectory = ".\\fake_v300\\";
  zip_.SetZipFileName(places_.archive);
  zip_.Extract();
  EXPECT_EQ(zip_.ErrCode(), 0) << zip_.ErrMessage();
  // The noted settings prove that the engine really ran, beyond the absence of an error.
  EXPECT_FALSE(GetEnv("FAKE_ENGINE_SEEN").empty());
}

}  // namespace
