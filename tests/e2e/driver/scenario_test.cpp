/*
 * Checks the scenario reader on literal text, without a scenario file or a running wizard. The
 * tests cover splitting into words, refusal of broken quoting, line numbers, the line named in an
 * error, and the replacement of variables.
 */
#include "tests/e2e/driver/scenario.h"

#include <gtest/gtest.h>

#include "platform/base/error.h"

using platform::SetupError;

namespace {

struct WordsCase {
  const char* line;
  std::vector<std::string> words;
};

TEST(ScenarioReader, SplitsWordsQuotesAndEscapes) {
  // Raw literals show the lines as a scenario has them. Backslashes stay outside quotes and in
  // single quotes; in double quotes they start an escape.
  const WordsCase cases[] = {
      {"click btNEXT", {"click", "btNEXT"}},
      {"  expect   page\t3  ", {"expect", "page", "3"}},
      {R"(set GegevensLocatie D:\X\)", {"set", "GegevensLocatie", R"(D:\X\)"}},
      {R"(expect text Label1 "Kies uw taal")", {"expect", "text", "Label1", "Kies uw taal"}},
      {R"(expect dialog "A" "one.\rtwo ?")", {"expect", "dialog", "A", "one.\rtwo ?"}},
      {R"(x "\n\t\"\\")", {"x", "\n\t\"\\"}},
      {R"(set PROXY_SERVER "")", {"set", "PROXY_SERVER", ""}},
      {R"(x a"b)", {"x", "a\"b"}},
      {R"(expect error 'C:\new\locale' "'")", {"expect", "error", R"(C:\new\locale)", "'"}},
      {R"(x '' "a b" 'c"d')", {"x", "", "a b", "c\"d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

TEST(ScenarioReader, RejectsBrokenQuoting) {
  // In order: an open double quote, text right after a closing one, an unknown escape, a backslash
  // at the end of the line, then the first two again with single quotes.
  for (const char* line :
       {R"(x "open)", R"(x "a"b)", R"(x "\q")", "x \"ends\\", "x 'open", "x 'a'b"})
    EXPECT_THROW(SplitWords(line), SetupError) << line;
}

TEST(ScenarioReader, SkipsCommentsAndBlankLinesAndKeepsNumbers) {
  const auto lines =
      ReadScenario("# comment\r\n\r\nstart\r\n   # indented comment\n  click btNEXT\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].words, std::vector<std::string>{"start"});
  EXPECT_EQ(lines[1].number, 5);
  EXPECT_EQ(lines[1].text, "click btNEXT");
}

TEST(ScenarioReader, NamesTheLineOfAQuotingError) {
  try {
    ReadScenario("start\nexpect text Label1 \"open\n");
    FAIL() << "no error";
  } catch (const SetupError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

TEST(ScenarioReader, ExpandsKnownVariablesOnly) {
  const std::map<std::string, std::string> vars = {{"SETUP_DIR", R"(Z:\b)"}, {"X", ""}};
  EXPECT_EQ(ExpandVariables(R"(${SETUP_DIR}\locale)", vars), R"(Z:\b\locale)");
  // A known name with an empty value simply vanishes, while the unknown SETUP_DIRX below throws
  // although a known name begins it.
  EXPECT_EQ(ExpandVariables("a${X}b${SETUP_DIR}", vars), R"(abZ:\b)");
  EXPECT_EQ(ExpandVariables("no variables $ {", vars), "no variables $ {");
  EXPECT_THROW(ExpandVariables("${SETUP_DIRX}", vars), SetupError);
  EXPECT_THROW(ExpandVariables("${SETUP_DIR", vars), SetupError);
}

}  // namespace
