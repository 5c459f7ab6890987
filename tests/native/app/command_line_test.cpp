// Setup's command line: a table of lines it accepts with what they set, and
// a table of lines it refuses with the reason and the option it names.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCommandLine, QuotesHoldBlanksAndAreRemoved) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine(""), Words{});
  EXPECT_EQ(SplitCommandLine("  \t "), Words{});
  EXPECT_EQ(SplitCommandLine("/a  -b\t/c"), (Words{"/a", "-b", "/c"}));
  EXPECT_EQ(SplitCommandLine("/DATADIR=\"C:\\Mijn gegevens\\\" /SILENT"),
            (Words{"/DATADIR=C:\\Mijn gegevens\\", "/SILENT"}));
  EXPECT_EQ(SplitCommandLine("\"/LOG=C:\\a b.log\""), Words{"/LOG=C:\\a b.log"});
  EXPECT_EQ(SplitCommandLine("\"\""), Words{""});
  bool unclosed = false;
  EXPECT_EQ(SplitCommandLine("/LOG=\"C:\\a b", &unclosed), Words{"/LOG=C:\\a b"});
  EXPECT_TRUE(unclosed);
}

struct Accepted {
  const char* line;
  RunMode mode;
  char drive;              // 0: not given
  const char* proxy;       // nullptr: not given
  int port;
  int data;                // -1 not given, 0 new, 1 existing
  const char* dataFolder;  // nullptr: not given
  bool replaceData;
  const char* log;         // nullptr: not given
  bool help;
};

const Accepted kAccepted[] = {
    {"", RunMode::Interactive, 0, nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/SILENT", RunMode::Silent, 0, nullptr, 0, -1, nullptr, false, nullptr, false},
    {"-verysilent", RunMode::VerySilent, 0, nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/VerySilent /drive=d", RunMode::VerySilent, 'D', nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/DRIVE=E:", RunMode::Interactive, 'E', nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/PROXY=proxy.winkel.lan:8080", RunMode::Interactive, 0, "proxy.winkel.lan", 8080, -1, nullptr,
     false, nullptr, false},
    {"/PROXY=10.0.0.1:1 /SILENT", RunMode::Silent, 0, "10.0.0.1", 1, -1, nullptr, false, nullptr, false},
    {"-proxy=p:65535", RunMode::Interactive, 0, "p", 65535, -1, nullptr, false, nullptr, false},
    {"/DATA=new", RunMode::Interactive, 0, nullptr, 0, 0, nullptr, false, nullptr, false},
    {"/DATA=Existing /DATADIR=D:\\GEGEVENS", RunMode::Interactive, 0, nullptr, 0, 1, "D:\\GEGEVENS",
     false, nullptr, false},
    {"/DATADIR=\"C:\\Mijn winkel\\\" /REPLACEDATA", RunMode::Interactive, 0, nullptr, 0, -1,
     "C:\\Mijn winkel\\", true, nullptr, false},
    {"/LOG=\"C:\\log map\\setup.log\"", RunMode::Interactive, 0, nullptr, 0, -1, nullptr, false,
     "C:\\log map\\setup.log", false},
    {"/LOG=a=b.log", RunMode::Interactive, 0, nullptr, 0, -1, nullptr, false, "a=b.log", false},
    {"/?", RunMode::Interactive, 0, nullptr, 0, -1, nullptr, false, nullptr, true},
    {"-Help", RunMode::Interactive, 0, nullptr, 0, -1, nullptr, false, nullptr, true},
    {"  /SILENT\t/DRIVE=c  /DATA=NEW /PROXY=h:3128 /DATADIR=x /LOG=l /REPLACEDATA ",
     RunMode::Silent, 'C', "h", 3128, 0, "x", true, "l", false},
};

TEST(ParseCommandLine, AcceptsTheOptions) {
  for (const Accepted& row : kAccepted) {
    SCOPED_TRACE(row.line);
    const ParsedCommandLine parsed = ParseCommandLine(row.line);
    ASSERT_FALSE(parsed.refusal.has_value()) << parsed.refusal->option;
    const SetupOptions& o = parsed.options;
    EXPECT_EQ(o.mode, row.mode);
    EXPECT_EQ(o.drive.value_or(0), row.drive);
    EXPECT_EQ(o.proxyServer.has_value(), row.proxy != nullptr);
    if (row.proxy) {
      EXPECT_EQ(*o.proxyServer, row.proxy);
      EXPECT_EQ(o.proxyPort, row.port);
    }
    EXPECT_EQ(o.data ? static_cast<int>(*o.data) : -1, row.data);
    EXPECT_EQ(o.dataFolder.has_value(), row.dataFolder != nullptr);
    if (row.dataFolder) EXPECT_EQ(*o.dataFolder, row.dataFolder);
    EXPECT_EQ(o.replaceData, row.replaceData);
    EXPECT_EQ(o.logFile.has_value(), row.log != nullptr);
    if (row.log) EXPECT_EQ(*o.logFile, row.log);
    EXPECT_EQ(o.help, row.help);
  }
}

struct Refused {
  const char* line;
  RefusalReason reason;
  const char* option;  // as named in the refusal
};

const Refused kRefused[] = {
    {"/UNKNOWN", RefusalReason::UnknownOption, "/UNKNOWN"},
    {"SILENT", RefusalReason::UnknownOption, "SILENT"},
    {"/", RefusalReason::UnknownOption, "/"},
    {"-", RefusalReason::UnknownOption, "-"},
    {"\"\"", RefusalReason::UnknownOption, ""},
    {"/SILENTLY", RefusalReason::UnknownOption, "/SILENTLY"},
    {"/SILENT /silent", RefusalReason::GivenTwice, "/silent"},
    {"/DRIVE=C -drive=D", RefusalReason::GivenTwice, "-drive"},
    {"/? /HELP", RefusalReason::GivenTwice, "/HELP"},
    {"/DRIVE", RefusalReason::NeedsValue, "/DRIVE"},
    {"/PROXY", RefusalReason::NeedsValue, "/PROXY"},
    {"/SILENT=1", RefusalReason::TakesNoValue, "/SILENT"},
    {"/REPLACEDATA=", RefusalReason::TakesNoValue, "/REPLACEDATA"},
    {"/DRIVE=", RefusalReason::ValueDoesNotFit, "/DRIVE"},
    {"/DRIVE=CD", RefusalReason::ValueDoesNotFit, "/DRIVE"},
    {"/DRIVE=1", RefusalReason::ValueDoesNotFit, "/DRIVE"},
    {"/PROXY=host", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=:8080", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:0", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:65536", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:+80", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:0000080", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=a:b:80", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/PROXY=\"a b:80\"", RefusalReason::ValueDoesNotFit, "/PROXY"},
    {"/DATA=MAYBE", RefusalReason::ValueDoesNotFit, "/DATA"},
    {"/DATA=", RefusalReason::ValueDoesNotFit, "/DATA"},
    {"/DATADIR=", RefusalReason::ValueDoesNotFit, "/DATADIR"},
    {"/LOG=\"\"", RefusalReason::ValueDoesNotFit, "/LOG"},
    {"/SILENT /VERYSILENT", RefusalReason::ModesExclude, "/SILENT"},
    {"/DATADIR=\"C:\\Mijn winkel", RefusalReason::UnclosedQuote, "/DATADIR"},
    // The first refusal is the one named.
    {"/DATA=MAYBE /UNKNOWN", RefusalReason::ValueDoesNotFit, "/DATA"},
};

TEST(ParseCommandLine, RefusesWithTheOptionNamed) {
  for (const Refused& row : kRefused) {
    SCOPED_TRACE(row.line);
    const ParsedCommandLine parsed = ParseCommandLine(row.line);
    ASSERT_TRUE(parsed.refusal.has_value());
    EXPECT_EQ(parsed.refusal->reason, row.reason);
    EXPECT_EQ(parsed.refusal->option, row.option);
    const std::string text = RefusalText(*parsed.refusal);
    if (*row.option) EXPECT_NE(text.find(row.option), std::string::npos) << text;
    EXPECT_NE(text.find("Setup /?"), std::string::npos) << text;
  }
}

TEST(ParseCommandLine, RefusalTextsReadAsWritten) {
  EXPECT_EQ(RefusalText(*ParseCommandLine("/DATA=MAYBE").refusal),
            "De waarde \"MAYBE\" past niet bij de optie /DATA.\r\n"
            "Setup /? toont de mogelijke opties.");
  EXPECT_EQ(RefusalText(*ParseCommandLine("/FOO").refusal),
            "Onbekende optie: /FOO\r\nSetup /? toont de mogelijke opties.");
}

// The mode is read from the whole line even when an option before it is
// refused: /VERYSILENT must keep its promise of no box.
TEST(ParseCommandLine, KeepsTheModeOfARefusedLine) {
  const ParsedCommandLine parsed = ParseCommandLine("/FOO /VERYSILENT");
  ASSERT_TRUE(parsed.refusal.has_value());
  EXPECT_EQ(parsed.options.mode, RunMode::VerySilent);
  EXPECT_EQ(ParseCommandLine("/SILENT /VERYSILENT").options.mode, RunMode::VerySilent);
}

TEST(CommandLineHelpText, ListsEveryOptionAndExitCode) {
  const std::string help = CommandLineHelpText();
  for (const char* option : {"/SILENT", "/VERYSILENT", "/DRIVE=", "/PROXY=", "/DATA=NEW",
                             "/DATA=EXISTING", "/DATADIR=", "/REPLACEDATA", "/LOG=", "/?", "/HELP"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  for (const char* code : {"\r\n0\t", "\r\n1\t", "\r\n2\t", "\r\n3\t", "\r\n4\t", "\r\n5\t"})
    EXPECT_NE(help.find(code), std::string::npos) << code;
}

}  // namespace
