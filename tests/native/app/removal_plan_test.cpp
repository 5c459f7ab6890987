// What a removal may touch, from the install record alone: the lines that
// name a file inside the install folder, and the folders those files may
// leave empty, deepest first, never a data set's.
#include "app/record/removal_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::InstallRecord;
using app::PlanRemoval;
using app::RecordedFileBelow;
using app::RemovalPlan;

TEST(RemovalPlan, OnlyLinesInsideTheInstallFolderAreRead) {
  struct Case {
    const char* recorded;
    const char* relative;  // nullptr: refused
  };
  const Case cases[] = {
      {"Molvenar.EXE", "Molvenar.EXE"},
      {"bin/tool.dll", "bin\\tool.dll"},
      {"prijzen caf\xc3\xa9.txt", "prijzen caf\xc3\xa9.txt"},
      {"..leesmij", "..leesmij"},
      {"../../e2e/victim.txt", nullptr},
      {"bin/../../x", nullptr},
      {"..", nullptr},
      {"./Molvenar.EXE", nullptr},
      {"bin\\..\\..\\Windows\\x", nullptr},
      {"C:/Windows/x.dll", nullptr},
      {"C:x.dll", nullptr},
      {"Molvenar.EXE:stream", nullptr},
      {"/Windows/x.dll", nullptr},
      {"\\Windows\\x.dll", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"\\\\?\\C:\\x", nullptr},
      {"bin//tool.dll", nullptr},
      {"bin/", nullptr},
      {"", nullptr},
      {"x.dll.", nullptr},
      {"... /x", nullptr},
      {"bin /x", nullptr},
      {"a*.dll", nullptr},
      {"a\tb", nullptr},
      {"SETUP-RECORD/Setup.exe", nullptr},
      {"setup-journal/journal.txt", nullptr},
      {"SETUP-RECORDS/x", "SETUP-RECORDS\\x"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> relative = RecordedFileBelow(c.recorded);
    if (c.relative) {
      EXPECT_EQ(relative.value_or("(refused)"), c.relative) << c.recorded;
    } else {
      EXPECT_FALSE(relative) << c.recorded << " read as " << *relative;
    }
  }
}

TEST(RemovalPlan, FoldersDeepestFirstWithoutTheDataSet) {
  InstallRecord record;
  record.dataFolders = {"C:\\MOLVENAR\\DATA\\", "D:\\WINKEL\\DATA\\"};
  record.files = {"Molvenar.EXE",      "DelZip179.dll",     "bin/deep/er/a.dll", "bin/b.dll",
                  "data/from-main.txt", "HELP/nl/index.htm", "../../e2e/victim.txt",
                  "STOCK/DATA/x.txt"};
  record.dataFolders.insert("c:\\molvenar\\stock\\data\\");
  const RemovalPlan plan = PlanRemoval("C:\\MOLVENAR\\", record);
  EXPECT_EQ(plan.refused, std::vector<std::string>{"../../e2e/victim.txt"});
  // The data set in the install folder keeps its files whatever the record says.
  EXPECT_EQ(plan.inDataSet,
            (std::vector<std::string>{"C:\\MOLVENAR\\STOCK\\DATA\\x.txt",
                                      "C:\\MOLVENAR\\data\\from-main.txt"}));
  EXPECT_EQ(plan.files, (std::vector<std::string>{
                            "C:\\MOLVENAR\\DelZip179.dll", "C:\\MOLVENAR\\HELP\\nl\\index.htm",
                            "C:\\MOLVENAR\\Molvenar.EXE", "C:\\MOLVENAR\\bin\\b.dll",
                            "C:\\MOLVENAR\\bin\\deep\\er\\a.dll"}));
  // STOCK holds a data set: never tried; nor the install folder, which does too.
  EXPECT_EQ(plan.folders, (std::vector<std::string>{
                              "C:\\MOLVENAR\\bin\\deep\\er", "C:\\MOLVENAR\\HELP\\nl",
                              "C:\\MOLVENAR\\bin\\deep", "C:\\MOLVENAR\\HELP", "C:\\MOLVENAR\\bin",
                              "C:\\MOLVENAR\\SETUP-RECORD"}));

  // With the data set elsewhere, the install folder comes last.
  record.dataFolders = {"D:\\WINKEL\\DATA\\"};
  record.files = {"Molvenar.EXE"};
  EXPECT_EQ(PlanRemoval("C:\\MOLVENAR\\", record).folders,
            (std::vector<std::string>{"C:\\MOLVENAR\\SETUP-RECORD", "C:\\MOLVENAR\\"}));
}

TEST(RemovalPlan, BelowComparesWholeParts) {
  EXPECT_TRUE(app::IsAtOrBelow("C:\\MOLVENAR\\DATA\\x", "c:\\molvenar\\data\\"));
  EXPECT_TRUE(app::IsAtOrBelow("C:\\MOLVENAR\\DATA", "C:\\MOLVENAR\\DATA\\"));
  EXPECT_FALSE(app::IsAtOrBelow("C:\\MOLVENAR\\DATA2\\x", "C:\\MOLVENAR\\DATA"));
  EXPECT_FALSE(app::IsAtOrBelow("C:\\MOLVENAR", "C:\\MOLVENAR\\DATA"));
}

}  // namespace
