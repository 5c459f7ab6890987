// The install record's text: what is written is read back the same, and
// anything else (cut short, another format, a damaged line) is no record.
#include "app/record/install_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::InstallRecord;

InstallRecord Sample() {
  InstallRecord record;
  record.release = zipformat::ReleaseVersion::Parse("1.0.0.2");
  record.archives["main.zip"] = {record.release, std::string(64, 'a')};
  record.archives["data.zip"] = {std::nullopt, std::string(64, 'b')};
  record.dataFolders = {"C:\\MOLVENAR\\DATA\\", "D:\\WINKEL ZUID\\DATA\\"};
  record.files = {"Molvenar.EXE", "bin/tool.dll", "prijzen caf\xc3\xa9.txt"};
  return record;
}

TEST(InstallRecord, WrittenIsReadBackTheSame) {
  const InstallRecord record = Sample();
  const std::string text = record.Text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "molvenar-setup-record 1");
  const std::optional<InstallRecord> read = InstallRecord::Parse(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Text(), text);
  EXPECT_EQ(read->release, record.release);
  EXPECT_EQ(read->files, record.files);
  EXPECT_EQ(read->dataFolders, record.dataFolders);
  EXPECT_FALSE(read->archives.at("data.zip").release);

  InstallRecord none;
  const std::optional<InstallRecord> empty = InstallRecord::Parse(none.Text());
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->release);
}

TEST(InstallRecord, AnythingElseIsNoRecord) {
  const std::string good = Sample().Text();
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 1),                                 // cut short
      "molvenar-setup-record 2\nrelease -\n",                          // another format
      "molvenar-setup-record 1\n",                                     // no release line
      "molvenar-setup-record 1\nrelease 1.0.0\n",                      // not a release
      "molvenar-setup-record 1\nrelease -\narchive main.zip - abc\n",  // no SHA-256
      "molvenar-setup-record 1\nrelease -\nfile \n",                   // an empty path
      "molvenar-setup-record 1\nrelease -\nsomething else\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(InstallRecord::Parse(text));
  }
}

}  // namespace

// The data page's last choice, kept beside the record: read back as
// written; anything else is no choice, so a silent run does as before.
// The start of a run looks for the data sets' journals even in a record
// that is not whole or holds a line this setup does not know: each data
// line is taken on its own, but only below this setup's header, and a last
// line cut short (its folder may be cut too) is not taken.
TEST(InstallRecord, DataLinesAreReadOnTheirOwn) {
  const std::string text = Sample().Text();
  EXPECT_EQ(InstallRecord::DataLines(text),
            (std::vector<std::string>{"C:\\MOLVENAR\\DATA\\", "D:\\WINKEL ZUID\\DATA\\"}));
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> folders;
  } cases[] = {
      {"a line of a newer setup", "molvenar-setup-record 1\r\nsomething new\ndata C:\\A\\\r\n",
       {"C:\\A\\"}},
      {"a damaged release, no release line",
       "molvenar-setup-record 1\nrelease x\ndata C:\\A\\\narchive broken\n", {"C:\\A\\"}},
      {"cut short", "molvenar-setup-record 1\ndata C:\\A\\\ndata C:\\B", {"C:\\A\\"}},
      {"an empty data line", "molvenar-setup-record 1\ndata \ndata\n", {}},
      {"another format", "molvenar-setup-record 2\ndata C:\\A\\\n", {}},
      {"no header", "data C:\\A\\\n", {}},
      {"nothing", "", {}},
  };
  // The whole record is none of these: its parser takes nothing of them.
  EXPECT_FALSE(InstallRecord::Parse(cases[0].text));
  EXPECT_FALSE(InstallRecord::Parse(cases[1].text));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InstallRecord::DataLines(c.text), c.folders);
  }
}

TEST(DataChoiceRecord, WrittenIsReadBackAndOthersAreNone) {
  for (const app::DataChoiceRecord& choice :
       {app::DataChoiceRecord{true, "D:\\WINKEL\\DATA\\"},
        app::DataChoiceRecord{false, "\\\\KASSA1\\molvenar\\DATA\\"}}) {
    const std::optional<app::DataChoiceRecord> read = app::DataChoiceRecord::Parse(choice.Text());
    ASSERT_TRUE(read) << choice.Text();
    EXPECT_EQ(read->newDataSet, choice.newDataSet);
    EXPECT_EQ(read->dataSet, choice.dataSet);
  }
  const std::string header = "molvenar-setup-data-choice 1\n";
  const std::string refused[] = {
      std::string(), header, header + "existing D:\\WINKEL\\DATA\\",  // cut short
        header + "other D:\\WINKEL\\DATA\\\n", header + "existing D:\\WINKEL\\DATA\n",
        header + "existing \n", header + "new D:\\A\\\nnew E:\\B\\\n",
        "molvenar-setup-data-choice 2\nnew D:\\A\\\n",
        "molvenar-setup-record 1\nrelease -\n"};
  for (const std::string& text : refused) EXPECT_FALSE(app::DataChoiceRecord::Parse(text)) << text;
}
