/*
 * Checks which error code and message remain after a series of failures reported to one result
 * object. Each table row plays its steps on an object that has already recorded a failure and been
 * cleared, then reads both values. Engine errors, skipped files, the component's own failures and
 * the engine's return values all end up in that one code and message, but not every report changes
 * both.
 */
#include "platform/zip/extract_result.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using platform::ExtractResult;
using platform::OwnFailure;

namespace {

struct ResultCase {
  const char* what;
  std::function<void(ExtractResult&)> steps;
  int32_t errCode;
  std::string errMessage;
};

class ExtractResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(ExtractResultTest, CodeAndMessageOfTheLastFailure) {
  const ResultCase& c = GetParam();
  ExtractResult result;
  result.Own(OwnFailure::kNotAZipArchive);  // left from an earlier read
  // Without a full reset the row with no steps would still show the code and text of the failure
  // recorded above.
  result.Clear();
  c.steps(result);
  EXPECT_EQ(result.ErrCode(), c.errCode);
  EXPECT_EQ(result.ErrMessage(), c.errMessage);
}

// The code is kept whole, while its low eight bits decide whether the text counts: 0x107 ends in 7
// and keeps "crc", 0x200 ends in 0 and loses "lost". Results -1 to -5 become 1100 minus the
// result, so -3 gives 1103; -6 and -7 share 1100 and differ only in the text. A detail is inserted
// literally, so the %s in a path is not taken for a format.
const ResultCase kCases[] = {
    {"nothing failed", [](ExtractResult&) {}, 0, ""},
    {"engine error, slashes turned",
     [](ExtractResult& r) { r.EngineError(5, "bin/tool.dll: bad password"); }, 5,
     "bin\\tool.dll: bad password"},
    {"informational message records nothing",
     [](ExtractResult& r) { r.EngineError(0, "Loaded x"); }, 0, ""},
    {"message number is the low eight bits", [](ExtractResult& r) { r.EngineError(0x107, "crc"); },
     0x107, "crc"},
    {"message number 0 gives no text", [](ExtractResult& r) { r.EngineError(0x200, "lost"); },
     0x200, ""},
    {"no text recorded", [](ExtractResult& r) { r.EngineError(9, ""); }, 9,
     "Resource missing for 9"},
    {"skip keeps the earlier text",
     [](ExtractResult& r) {
       // Code and text may come from different reports: the skip replaces 5 with 14 but leaves the
       // message of the error before it.
       r.EngineError(5, "wrong password");
       r.EngineSkip(14);
     },
     14, "wrong password"},
    {"skip alone brings no text", [](ExtractResult& r) { r.EngineSkip(14); }, 14, ""},
    {"skip without reason changes nothing",
     [](ExtractResult& r) {
       r.EngineError(6, "data");
       r.EngineSkip(0);
     },
     6, "data"},
    {"last failure wins",
     [](ExtractResult& r) {
       r.EngineError(6, "data");
       r.EngineError(7, "crc");
     },
     7, "crc"},
    {"own text without detail", [](ExtractResult& r) { r.Own(OwnFailure::kNoZipFileName); }, 1001,
     "Error - no zip file specified!"},
    {"own text with detail",
     [](ExtractResult& r) { r.Own(OwnFailure::kBaseDirMissing, "C:\\X\\"); }, 1004,
     "Extract directory 'C:\\X\\' must exist"},
    {"detail with a percent sign",
     [](ExtractResult& r) { r.Own(OwnFailure::kBaseDirNotWritable, "C:\\100%s\\"); }, 1005,
     "Cannot write to C:\\100%s\\"},
    {"own failure after an engine error",
     [](ExtractResult& r) {
       // Unlike a skip, an own failure replaces the code and the text together.
       r.EngineError(5, "x");
       r.Own(OwnFailure::kEngineOldOrCorrupt, "C:\\D.dll");
     },
     1007, "Unable to load C:\\D.dll - It is old or corrupt"},
    {"result -1", [](ExtractResult& r) { r.EngineResult(-1); }, 1101, "DLL Error - User Cancelled"},
    {"result -2", [](ExtractResult& r) { r.EngineResult(-2); }, 1102, "DLL Error - Aborting"},
    {"result -3", [](ExtractResult& r) { r.EngineResult(-3); }, 1103,
     "DLL Error - Exception in handler "},
    {"result -4", [](ExtractResult& r) { r.EngineResult(-4); }, 1104,
     "DLL Error - Not enough memory"},
    {"result -5", [](ExtractResult& r) { r.EngineResult(-5); }, 1105,
     "DLL Error - Invalid structure"},
    {"result -6", [](ExtractResult& r) { r.EngineResult(-6); }, 1100, "critical DLL Error -6"},
    {"result -7", [](ExtractResult& r) { r.EngineResult(-7); }, 1100, "critical DLL Error -7"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtractResultTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ResultCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           // GoogleTest wants names of letters, digits and underscores that are
                           // unique in the suite, so two labels must not differ in punctuation
                           // alone.
                           return name;
                         });

TEST(ExtractResult, MessageRecordedOnlyForFailuresWithText) {
  ExtractResult result;
  EXPECT_FALSE(result.MessageRecorded());
  // The code is now 14, but there is still no text; MessageRecorded tells about the message, not
  // about whether something failed.
  result.EngineSkip(14);
  EXPECT_FALSE(result.MessageRecorded());
  result.Own(OwnFailure::kNotAZipArchive);
  EXPECT_TRUE(result.MessageRecorded());
  result.Clear();
  EXPECT_FALSE(result.MessageRecorded());
}

}  // namespace
