/*
 * Checks how the engine library's full path is built from a configured folder and the program's
 * folder, one table row per form of folder.
 */
#include "platform/zip/engine_library.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
  const char* dllDirectory;
  const char* expected;
};

class EnginePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(EnginePathTest, JoinsTheFolderAndTheLibraryName) {
  EXPECT_EQ(platform::EngineLibraryPath(GetParam().dllDirectory, "C:\\Program\\"),
            GetParam().expected);
}

// A missing final backslash is added, and a relative folder is put behind the program's folder
// with its dots left unresolved. An empty folder or a lone backslash gives the bare library name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnginePathTest,
    testing::Values(PathCase{"C:\\MOLVENAR\\", "C:\\MOLVENAR\\DelZip179.dll"},
                    PathCase{"C:\\MOLVENAR", "C:\\MOLVENAR\\DelZip179.dll"},
                    PathCase{"\\\\server\\share\\", "\\\\server\\share\\DelZip179.dll"},
                    PathCase{".\\engine\\", "C:\\Program\\.\\engine\\DelZip179.dll"},
                    PathCase{"..\\engine", "C:\\Program\\..\\engine\\DelZip179.dll"},
                    PathCase{"", "DelZip179.dll"}, PathCase{"\\", "DelZip179.dll"}));

}  // namespace
