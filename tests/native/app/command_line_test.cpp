// Setup's command line: a table of lines it accepts with what they set, and
// a table of lines it refuses with the reason and the option it names.
#include "app/run/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using app::CommandLineHelpText;
using app::ParseCommandLine;
using app::ParsedCommandLine;
using app::RefusalReason;
using app::RefusalText;
using app::RunMode;
using app::SetupOptions;
using app::SplitCommandLine;

namespace {

// Whole vectors are compared, so the number and order of the words are held along with their text.
// Blanks and tabs both part words, and a run of them makes no empty word in between.
TEST(SplitCommandLine, QuotesHoldBlanksAndAreRemoved) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine(""), Words{});
  EXPECT_EQ(SplitCommandLine("  \t "), Words{});
  EXPECT_EQ(SplitCommandLine("/a  -b\t/c"), (Words{"/a", "-b", "/c"}));
  // Unescaped, the line is /DATADIR="C:\Mijn gegevens\" /SILENT. The backslash before the closing
  // quote is an ordinary character here. Under the usual Windows argument rules it would escape
  // the quote, and /SILENT would become part of the folder.
  EXPECT_EQ(SplitCommandLine("/DATADIR=\"C:\\Mijn gegevens\\\" /SILENT"),
            (Words{"/DATADIR=C:\\Mijn gegevens\\", "/SILENT"}));
  EXPECT_EQ(SplitCommandLine("\"/LOG=C:\\a b.log\""), Words{"/LOG=C:\\a b.log"});
  // A pair of quotes with nothing in it is one empty word, while an empty line is no word at all.
  // The refusal table builds on this: the line "" there is an unknown option with an empty name.
  EXPECT_EQ(SplitCommandLine("\"\""), Words{""});
  // Starts as false so that the check below proves the call set it. The word that the quote left
  // open is still returned, running to the end of the line. The calls above leave this argument
  // out.
  bool unclosed = false;
  EXPECT_EQ(SplitCommandLine("/LOG=\"C:\\a b", &unclosed), Words{"/LOG=C:\\a b"});
  EXPECT_TRUE(unclosed);
}

// One row is a line and all that it should set. Options the line does not give hold their "not
// given" mark, so a row also proves that nothing else was set. Rows are filled by position: a
// field added or moved here shifts the values of every row.
struct Accepted {
  const char* line;
  RunMode mode;
  char drive;         // 0: not given
  const char* proxy;  // nullptr: not given
  // Compared only when proxy is set; the 0 in the other rows is filler.
  int port;
  int data;                // -1 not given, 0 new, 1 existing
  const char* dataFolder;  // nullptr: not given
  bool replaceData;
  const char* log;  // nullptr: not given
  bool help;
};

// The rows take the edges of what is accepted: ports 1 and 65535, a drive with or without its
// colon and in either case but reported as a capital, and options parted by a tab. "/LOG=a=b.log"
// splits at its first "=" only, so the file is "a=b.log".
const Accepted kAccepted[] = {
    {"", RunMode::kInteractive, 0, nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/SILENT", RunMode::kSilent, 0, nullptr, 0, -1, nullptr, false, nullptr, false},
    {"-verysilent", RunMode::kVerySilent, 0, nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/VerySilent /drive=d", RunMode::kVerySilent, 'D', nullptr, 0, -1, nullptr, false, nullptr,
     false},
    {"/DRIVE=E:", RunMode::kInteractive, 'E', nullptr, 0, -1, nullptr, false, nullptr, false},
    {"/PROXY=proxy.winkel.lan:8080", RunMode::kInteractive, 0, "proxy.winkel.lan", 8080, -1,
     nullptr, false, nullptr, false},
    {"/PROXY=10.0.0.1:1 /SILENT", RunMode::kSilent, 0, "10.0.0.1", 1, -1, nullptr, false, nullptr,
     false},
    {"-proxy=p:65535", RunMode::kInteractive, 0, "p", 65535, -1, nullptr, false, nullptr, false},
    {"/DATA=new", RunMode::kInteractive, 0, nullptr, 0, 0, nullptr, false, nullptr, false},
    {"/DATA=Existing /DATADIR=D:\\GEGEVENS", RunMode::kInteractive, 0, nullptr, 0, 1,
     "D:\\GEGEVENS", false, nullptr, false},
    {"/DATADIR=\"C:\\Mijn winkel\\\" /REPLACEDATA", RunMode::kInteractive, 0, nullptr, 0, -1,
     "C:\\Mijn winkel\\", true, nullptr, false},
    {"/LOG=\"C:\\log map\\setup.log\"", RunMode::kInteractive, 0, nullptr, 0, -1, nullptr, false,
     "C:\\log map\\setup.log", false},
    {"/LOG=a=b.log", RunMode::kInteractive, 0, nullptr, 0, -1, nullptr, false, "a=b.log", false},
    {"/?", RunMode::kInteractive, 0, nullptr, 0, -1, nullptr, false, nullptr, true},
    {"-Help", RunMode::kInteractive, 0, nullptr, 0, -1, nullptr, false, nullptr, true},
    {"  /SILENT\t/DRIVE=c  /DATA=NEW /PROXY=h:3128 /DATADIR=x /LOG=l /REPLACEDATA ",
     RunMode::kSilent, 'C', "h", 3128, 0, "x", true, "l", false},
};

TEST(ParseCommandLine, AcceptsTheOptions) {
  for (const Accepted& row : kAccepted) {
    SCOPED_TRACE(row.line);
    const ParsedCommandLine parsed = ParseCommandLine(row.line);
    // The option streamed here is read only when the check fails, which is when a refusal is there
    // to read. A failure ends the test at that row, and the trace names its line.
    ASSERT_FALSE(parsed.refusal.has_value()) << parsed.refusal->option;
    const SetupOptions& o = parsed.options;
    EXPECT_EQ(o.mode, row.mode);
    // Absence becomes 0, the mark the row uses, so one comparison covers both a missing and a
    // given drive.
    EXPECT_EQ(o.drive.value_or(0), row.drive);
    EXPECT_EQ(o.proxyServer.has_value(), row.proxy != nullptr);
    if (row.proxy) {
      EXPECT_EQ(*o.proxyServer, row.proxy);
      EXPECT_EQ(o.proxyPort, row.port);
    }
    // Puts the enum and its absence in one number: none is -1, otherwise the enumerator's own
    // value. "/DATA=Existing" must give 1, so changing the enumerators' values breaks the rows
    // even if parsing still works.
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
  // Mostly the spelling the user typed, cut before "=": "-drive=D" is named "-drive". Two modes
  // that exclude each other are the exception: "-verysilent -Silent" is named "/SILENT", in
  // capitals and with a slash.
  const char* option;  // as named in the refusal
};

// Three reasons around a value are kept apart. "/DRIVE" has no "=" and needs a value; "/DRIVE="
// has an empty value, which does not fit; "/REPLACEDATA=" is refused for having a value at all,
// though it is empty. A port is judged by its spelling too: "0000080" and "+80" are refused
// although both amount to 80. For an option given twice, the second spelling is the one named.
const Refused kRefused[] = {
    {"/UNKNOWN", RefusalReason::kUnknownOption, "/UNKNOWN"},
    {"SILENT", RefusalReason::kUnknownOption, "SILENT"},
    {"/", RefusalReason::kUnknownOption, "/"},
    {"-", RefusalReason::kUnknownOption, "-"},
    {"\"\"", RefusalReason::kUnknownOption, ""},
    {"/SILENTLY", RefusalReason::kUnknownOption, "/SILENTLY"},
    {"/SILENT /silent", RefusalReason::kGivenTwice, "/silent"},
    {"/DRIVE=C -drive=D", RefusalReason::kGivenTwice, "-drive"},
    {"/? /HELP", RefusalReason::kGivenTwice, "/HELP"},
    {"/DRIVE", RefusalReason::kNeedsValue, "/DRIVE"},
    {"/PROXY", RefusalReason::kNeedsValue, "/PROXY"},
    {"/SILENT=1", RefusalReason::kTakesNoValue, "/SILENT"},
    {"/REPLACEDATA=", RefusalReason::kTakesNoValue, "/REPLACEDATA"},
    {"/DRIVE=", RefusalReason::kValueDoesNotFit, "/DRIVE"},
    {"/DRIVE=CD", RefusalReason::kValueDoesNotFit, "/DRIVE"},
    {"/DRIVE=1", RefusalReason::kValueDoesNotFit, "/DRIVE"},
    {"/PROXY=host", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=:8080", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:0", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:65536", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:+80", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=host:0000080", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=a:b:80", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/PROXY=\"a b:80\"", RefusalReason::kValueDoesNotFit, "/PROXY"},
    {"/DATA=MAYBE", RefusalReason::kValueDoesNotFit, "/DATA"},
    {"/DATA=", RefusalReason::kValueDoesNotFit, "/DATA"},
    {"/DATADIR=", RefusalReason::kValueDoesNotFit, "/DATADIR"},
    {"/LOG=\"\"", RefusalReason::kValueDoesNotFit, "/LOG"},
    {"/LOG=", RefusalReason::kValueDoesNotFit, "/LOG"},
    {"/DIR=\"C:\\Program Files\\Molvenar\"", RefusalReason::kNotOffered, "/DIR"},
    {"-dir", RefusalReason::kNotOffered, "-dir"},
    {"/NOICONS=1", RefusalReason::kTakesNoValue, "/NOICONS"},
    {"/SP", RefusalReason::kUnknownOption, "/SP"},
    {"/SP+", RefusalReason::kUnknownOption, "/SP+"},
    {"/ALLUSER", RefusalReason::kUnknownOption, "/ALLUSER"},
    {"/SILENT /VERYSILENT", RefusalReason::kModesExclude, "/SILENT"},
    {"-verysilent -Silent", RefusalReason::kModesExclude, "/SILENT"},
    {"/DATADIR=\"C:\\Mijn winkel", RefusalReason::kUnclosedQuote, "/DATADIR"},
    // The first refusal is the one named.
    {"/DATA=MAYBE /UNKNOWN", RefusalReason::kValueDoesNotFit, "/DATA"},
};

TEST(ParseCommandLine, RefusesWithTheOptionNamed) {
  for (const Refused& row : kRefused) {
    SCOPED_TRACE(row.line);
    const ParsedCommandLine parsed = ParseCommandLine(row.line);
    // The lines below read through the optional, so a line accepted by mistake has to end the test
    // here.
    ASSERT_TRUE(parsed.refusal.has_value());
    EXPECT_EQ(parsed.refusal->reason, row.reason);
    EXPECT_EQ(parsed.refusal->option, row.option);
    const std::string text = RefusalText(*parsed.refusal);
    // The row for "" has an empty name, and an empty text is found in any text, so the search
    // would prove nothing there.
    if (*row.option) EXPECT_NE(text.find(row.option), std::string::npos) << text;
    EXPECT_NE(text.find("Setup /?"), std::string::npos) << text;
  }
}

// The table above only looks for pieces of the text; here whole messages are held, with their CRLF
// between the two lines and none at the end. The refused value is repeated as typed, while the
// option is named without it.
TEST(ParseCommandLine, RefusalTextsReadAsWritten) {
  EXPECT_EQ(RefusalText(*ParseCommandLine("/DATA=MAYBE").refusal),
            "De waarde \"MAYBE\" past niet bij de optie /DATA.\r\n"
            "Setup /? toont de mogelijke opties.");
  EXPECT_EQ(RefusalText(*ParseCommandLine("/FOO").refusal),
            "Onbekende optie: /FOO\r\nSetup /? toont de mogelijke opties.");
  // The folder is fixed: the refusal says what can be chosen instead.
  EXPECT_EQ(RefusalText(*ParseCommandLine("/VERYSILENT /DIR=D:\\Kassa").refusal),
            "De optie /DIR wordt niet aangenomen: de installatiemap is altijd X:\\MOLVENAR\\. "
            "Kies de schijf met /DRIVE=X.\r\nSetup /? toont de mogelijke opties.");
}

// The switches deployment tools send (winget's default for this kind of
// setup among them) are read, and those with nothing to do say why in the
// notes the log takes.
TEST(ParseCommandLine, ReadsTheSwitchesDeploymentToolsSend) {
  const struct {
    const char* line;
    bool allUsers, noIcons, noCancel;
    const char* log;  // nullptr: none named
    // The start of each note, in the order its option stands on the line. An empty list means the
    // line must leave no note at all.
    std::vector<std::string> notesStart;
  } cases[] = {
      {"/SP- /VERYSILENT /SUPPRESSMSGBOXES /NORESTART", false, false, false, nullptr,
       {"/SP-: ", "/SUPPRESSMSGBOXES: ", "/NORESTART: "}},
      {"/VERYSILENT /ALLUSERS /NOICONS", true, true, false, nullptr, {}},
      {"/silent -NoCancel", false, false, true, nullptr, {}},
      {"/LOG", false, false, false, nullptr, {"/LOG without a file: "}},
      {"/SILENT /log=C:\\Kassa\\setup.log", false, false, false, "C:\\Kassa\\setup.log", {}},
      {"/UNINSTALL /VERYSILENT /SUPPRESSMSGBOXES /NORESTART", false, false, false, nullptr,
       {"/SUPPRESSMSGBOXES: ", "/NORESTART: "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedCommandLine parsed = ParseCommandLine(c.line);
    ASSERT_FALSE(parsed.refusal.has_value()) << parsed.refusal->option;
    const SetupOptions& o = parsed.options;
    EXPECT_EQ(o.allUsers, c.allUsers);
    EXPECT_EQ(o.noIcons, c.noIcons);
    EXPECT_EQ(o.noCancel, c.noCancel);
    // Both sides turn "no file" into the same word, so a null pointer never reaches the
    // comparison. A bare "/LOG" lands here: it is accepted, names no file and leaves a note
    // instead.
    EXPECT_EQ(o.logFile.value_or("(none)"), c.log ? c.log : "(none)");
    // Must end the test on a difference, because the loop below uses one index for both lists and
    // would run past the end of the shorter one.
    ASSERT_EQ(o.notes.size(), c.notesStart.size());
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // the note begins with the expected text.
    for (size_t i = 0; i < o.notes.size(); ++i)
      EXPECT_EQ(o.notes[i].rfind(c.notesStart[i], 0), 0u) << o.notes[i];
  }
}

// The mode is read from the whole line even when an option before it is
// refused: /VERYSILENT must keep its promise of no box.
TEST(ParseCommandLine, KeepsTheModeOfARefusedLine) {
  const ParsedCommandLine parsed = ParseCommandLine("/FOO /VERYSILENT");
  ASSERT_TRUE(parsed.refusal.has_value());
  EXPECT_EQ(parsed.options.mode, RunMode::kVerySilent);
  // Both lines are refused because the modes exclude each other, yet the quieter mode is kept in
  // either order; the last one written does not win.
  EXPECT_EQ(ParseCommandLine("/SILENT /VERYSILENT").options.mode, RunMode::kVerySilent);
  EXPECT_EQ(ParseCommandLine("/VERYSILENT /SILENT").options.mode, RunMode::kVerySilent);
  // A mode given a value is refused, and still keeps its refusal out of
  // sight: a script waits for no click.
  const struct {
    const char* line;
    RunMode mode;
  } cases[] = {{"/VERYSILENT=1", RunMode::kVerySilent}, {"-silent=ja", RunMode::kSilent}};
  for (const auto& c : cases) {
    const ParsedCommandLine valued = ParseCommandLine(c.line);
    ASSERT_TRUE(valued.refusal.has_value()) << c.line;
    EXPECT_EQ(valued.refusal->reason, RefusalReason::kTakesNoValue) << c.line;
    EXPECT_EQ(valued.options.mode, c.mode) << c.line;
  }
}

// Each name of each option, with "/" or "-" and in any case, is that
// option and no other: followed by any option's own spelling it is refused
// as given twice exactly when the two are one option, and two modes exclude
// each other.
struct Named {
  const char* name;
  // Has to be a value the parser takes for that option: the pair test expects every row not marked
  // as refused to parse without a refusal.
  const char* value;  // nullptr: takes none
  // Rows with the same number must refuse each other as given twice. "?" and "HELP" share 8; a new
  // option needs a number of its own, or pairs with it are judged wrongly.
  int option;         // names of one option share it
  bool mode;
  bool valueOptional = false;  // also given without one
  // Such a row is expected to give kNotOffered, alone or in a pair. It may still be listed in the
  // box, as DIR is.
  bool refused = false;        // known only to be refused
  bool unlisted = false;       // Setup's own: not in the "/?" box
};

// The trailing flags go by position: LOG's second true is valueOptional, DIR's is refused, and the
// last one on REMOVE-AFTER and ELEVATED is unlisted. A name added to the parser and the box needs
// a row here, or the box test below fails.
const Named kNames[] = {
    {"SILENT", nullptr, 0, true},
    {"VERYSILENT", nullptr, 1, true},
    {"DRIVE", "d", 2, false},
    {"PROXY", "h:80", 3, false},
    {"DATA", "new", 4, false},
    {"DATADIR", "x", 5, false},
    {"REPLACEDATA", nullptr, 6, false},
    {"LOG", "l", 7, false, true},
    {"?", nullptr, 8, false},
    {"HELP", nullptr, 8, false},
    {"DIR", "C:\\Kassa", 9, false, false, true},
    {"ALLUSERS", nullptr, 10, false},
    {"NOICONS", nullptr, 11, false},
    {"NOCANCEL", nullptr, 12, false},
    {"SUPPRESSMSGBOXES", nullptr, 13, false},
    {"NORESTART", nullptr, 14, false},
    {"SP-", nullptr, 15, false},
    {"UNINSTALL", nullptr, 16, false},
    {"REMOVE-AFTER", "4242", 17, false, false, false, true},
    {"ELEVATED", nullptr, 18, false, false, false, true},
};

// A null value leaves out the "=" as well: ("/", "DRIVE", "d") gives "/DRIVE=d", a null value
// "/DRIVE". An empty text would not do for "no value", since "/SILENT=" counts as giving one.
std::string Word(const char* start, const std::string& name, const char* value) {
  return start + name + (value ? std::string("=") + value : std::string());
}

// With lower set the whole name goes to small letters; with alternate every second letter does, so
// "SILENT" becomes "SiLeNt". Signs such as "?" and "-" stay as they are.
std::string Cased(const char* name, bool lower, bool alternate) {
  std::string cased(name);
  // The step through unsigned char is needed because tolower is undefined for a negative char.
  for (size_t i = 0; i < cased.size(); ++i)
    if (lower || (alternate && i % 2 == 1))
      cased[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(cased[i])));
  return cased;
}

// Tries every ordered pair of rows, the first name in three spellings: 20 x 3 x 20 = 1200 lines.
// Order matters, since which option a refusal names depends on which came first.
TEST(ParseCommandLine, KnowsEachOptionByEachOfItsNames) {
  for (const Named& a : kNames) {
    // Only the name changes case. The value is passed on untouched, as Word adds it after Cased
    // has run.
    const std::string spellings[] = {Word("/", a.name, a.value),
                                     Word("-", Cased(a.name, true, false), a.value),
                                     Word("/", Cased(a.name, false, true), a.value)};
    for (const std::string& spelled : spellings) {
      // First the spelling on its own. This settles that, for a row not marked refused, a refusal
      // in the loop below comes from the second option or from the pair.
      EXPECT_EQ(ParseCommandLine(spelled).refusal.has_value(), a.refused) << spelled;
      for (const Named& b : kNames) {
        const std::string line = spelled + " " + Word("/", b.name, b.value);
        SCOPED_TRACE(line);
        const ParsedCommandLine parsed = ParseCommandLine(line);
        // The order of these branches is part of the expectation. DIR followed by DIR is one
        // option twice, but its first use is already refused as not offered, so this case comes
        // before the one for equal numbers. That one in turn comes before the modes: "/SILENT
        // /SILENT" is given twice, not two modes at odds.
        if (a.refused) {
          // The first refusal is the one named.
          ASSERT_TRUE(parsed.refusal.has_value());
          EXPECT_EQ(parsed.refusal->reason, RefusalReason::kNotOffered);
          // The name as typed, up to "=": "-dir=C:\Kassa" must be named "-dir".
          EXPECT_EQ(parsed.refusal->option, spelled.substr(0, spelled.find('=')));
        } else if (a.option == b.option) {
          ASSERT_TRUE(parsed.refusal.has_value());
          EXPECT_EQ(parsed.refusal->reason, RefusalReason::kGivenTwice);
          EXPECT_EQ(parsed.refusal->option, std::string("/") + b.name);
        } else if (a.mode && b.mode) {
          ASSERT_TRUE(parsed.refusal.has_value());
          EXPECT_EQ(parsed.refusal->reason, RefusalReason::kModesExclude);
        } else if (b.refused) {
          ASSERT_TRUE(parsed.refusal.has_value());
          EXPECT_EQ(parsed.refusal->reason, RefusalReason::kNotOffered);
          EXPECT_EQ(parsed.refusal->option, std::string("/") + b.name);
        } else {
          EXPECT_FALSE(parsed.refusal.has_value()) << parsed.refusal->option;
        }
      }
    }
  }
}

// The table above is every option there is: each option the "/?" box
// lists, written with "=" exactly when it takes a value, is a row of it.
TEST(ParseCommandLine, KnowsEachNameTheBoxLists) {
  const std::string help = CommandLineHelpText();
  // Blank lines part the box into blocks: the usage line, the options, a hint about quotes and the
  // exit codes. Adding 4 steps over the two CRLFs, so the text cut out below is the options block
  // alone. Another blank line before or within that block would make this test read the wrong
  // part.
  const size_t from = help.find("\r\n\r\n") + 4;
  const std::string options = help.substr(from, help.find("\r\n\r\n", from) - from);
  std::set<std::string> listed;
  for (size_t line = 0; line < options.size();) {
    // The last line of the block has no CRLF, so the search finds nothing and the size stands in
    // as its end. Stepping on by 2 then passes the size and ends the loop.
    const size_t end = std::min(options.find("\r\n", line), options.size());
    const std::string usage = options.substr(line, options.find('\t', line) - line);
    // A line without a tab would take its usage from a tab further on, or from the whole rest of
    // the block, and so be at least as long as the line itself. That is what this catches.
    ASSERT_LT(usage.size(), end - line) << options.substr(line, end - line);
    std::istringstream words(usage);
    for (std::string word; words >> word;) {
      if (word[0] != '/') continue;
      const size_t equals = word.find('=');
      // For "/DRIVE=X" equals is 6, so five characters from position 1 give "DRIVE". Without "="
      // the count is huge and substr stops at the end of the word, so "/SILENT" gives "SILENT".
      const std::string name = word.substr(1, equals - 1);
      // A set, because a name can be listed twice: "/DATA=NEW of /DATA=EXISTING" adds DATA once.
      // The word "of" between them is skipped above, having no slash.
      listed.insert(name);
      const Named* row = nullptr;
      for (const Named& named : kNames)
        if (name == named.name) row = &named;
      ASSERT_NE(row, nullptr) << name;
      // "/LOG of /LOG=bestand" goes through both branches: the row has a value for the form with
      // "=", and valueOptional lets the bare form pass.
      if (equals != std::string::npos)
        EXPECT_NE(row->value, nullptr) << name;
      else
        EXPECT_TRUE(row->value == nullptr || row->valueOptional) << name;
    }
    line = end + 2;
  }
  // Names are counted, not options, so "?" and "HELP" are two: 20 rows less 2 unlisted makes 18.
  // Each listed name was found as a row above, and the removal test below keeps the two unlisted
  // ones out of the box, so equal counts mean no row is missing from it.
  EXPECT_EQ(listed.size(), std::size(kNames) - std::count_if(std::begin(kNames), std::end(kNames),
                                                             [](const Named& n) { return n.unlisted; }));
  // Without a value, an option that takes an optional one is read as given.
  for (const Named& named : kNames)
    if (named.valueOptional)
      EXPECT_FALSE(ParseCommandLine(std::string("/") + named.name).refusal.has_value())
          << named.name;
}

// An option that is no mode and is given a value is refused and sets
// nothing; a mode keeps its mode (above).
TEST(ParseCommandLine, AFlagGivenAValueSetsNothing) {
  const struct {
    const char* line;
    // A pointer to a member, so that one loop can check a different flag for each row: the one its
    // line would have set without the value.
    bool SetupOptions::*flag;
  } cases[] = {{"/REPLACEDATA=1", &SetupOptions::replaceData},
               {"-replacedata=", &SetupOptions::replaceData},
               {"/HELP=ja", &SetupOptions::help},
               {"/ALLUSERS=ja", &SetupOptions::allUsers},
               {"/NOICONS=", &SetupOptions::noIcons},
               {"-nocancel=1", &SetupOptions::noCancel},
               {"/?=", &SetupOptions::help}};
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.line);
    ASSERT_TRUE(parsed.refusal.has_value()) << c.line;
    EXPECT_EQ(parsed.refusal->reason, RefusalReason::kTakesNoValue) << c.line;
    EXPECT_FALSE(parsed.options.*c.flag) << c.line;
    // kInteractive is the mode of an empty line, so this shows the refused flag did not disturb
    // the mode either.
    EXPECT_EQ(parsed.options.mode, RunMode::kInteractive) << c.line;
  }
}

// /UNINSTALL asks for the removal; /REMOVE-AFTER, which a removal gives only
// to its own copy, takes the id of a process and nothing else.
TEST(ParseCommandLine, ReadsTheRemoval) {
  EXPECT_TRUE(ParseCommandLine("/UNINSTALL").options.uninstall);
  EXPECT_FALSE(ParseCommandLine("/VERYSILENT").options.uninstall);
  EXPECT_FALSE(ParseCommandLine("/VERYSILENT").options.removeAfter.has_value());
  // 0 can stand for "absent" here because "/REMOVE-AFTER=0" is itself refused below.
  EXPECT_EQ(ParseCommandLine("/REMOVE-AFTER=4242").options.removeAfter.value_or(0), 4242u);
  // The largest number 32 bits hold. One more, 4294967296, is among the refused lines: cut to 32
  // bits it would wrap to 0 instead of being noticed.
  EXPECT_EQ(ParseCommandLine("/remove-after=4294967295").options.removeAfter.value_or(0),
            4294967295u);
  // Both fields are checked after each of these lines, so a refused value leaves neither a
  // half-read number nor a request for removal behind.
  for (const char* refused : {"/REMOVE-AFTER=0", "/REMOVE-AFTER=4294967296", "/REMOVE-AFTER=-1",
                              "/REMOVE-AFTER=12x", "/REMOVE-AFTER=99999999999",
                              "/REMOVE-AFTER=C:\\x", "/REMOVE-AFTER", "/UNINSTALL=1"}) {
    const ParsedCommandLine parsed = ParseCommandLine(refused);
    EXPECT_TRUE(parsed.refusal.has_value()) << refused;
    EXPECT_FALSE(parsed.options.removeAfter.has_value()) << refused;
    EXPECT_FALSE(parsed.options.uninstall) << refused;
  }
  EXPECT_EQ(CommandLineHelpText().find("REMOVE-AFTER"), std::string::npos);
  // The removal run again with the rights it asked for says so, and never
  // asks again; no value, not in the "/?" box.
  EXPECT_TRUE(ParseCommandLine("/UNINSTALL /LOG=C:\\x.log /ELEVATED").options.elevated);
  EXPECT_FALSE(ParseCommandLine("/UNINSTALL").options.elevated);
  EXPECT_TRUE(ParseCommandLine("/ELEVATED=1").refusal.has_value());
  EXPECT_EQ(CommandLineHelpText().find("ELEVATED"), std::string::npos);
}

// Looks only for pieces, so it outlives a change of wording that the exact text below does not. An
// entry ending in "=" asks for the form with a value.
TEST(CommandLineHelpText, ListsEveryOptionAndExitCode) {
  const std::string help = CommandLineHelpText();
  for (const char* option :
       {"/SILENT", "/VERYSILENT", "/DRIVE=", "/PROXY=", "/DATA=NEW", "/DATA=EXISTING", "/DATADIR=",
        "/REPLACEDATA", "/LOG=", "/?", "/HELP", "/DIR=", "/ALLUSERS", "/NOICONS", "/NOCANCEL",
        "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/UNINSTALL"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The line break before and the tab after tie each digit to the start of its own line; a digit
  // inside a sentence, such as the port range, cannot pass for an exit code.
  for (const char* code :
       {"\r\n0\t", "\r\n1\t", "\r\n2\t", "\r\n3\t", "\r\n4\t", "\r\n5\t", "\r\n6\t"})
    EXPECT_NE(help.find(code), std::string::npos) << code;
}

// The box as the user reads it, and as a catalogue knows it: one text.
TEST(CommandLineHelpText, ReadsAsWritten) {
  // The tests above lean on this layout: a tab after each usage, CRLF between lines and a blank
  // line around the options. The comparison is by bytes, so the "ï" must be encoded alike here and
  // in the text returned. The last line has no line end.
  EXPECT_EQ(CommandLineHelpText(),
            "Setup [opties]\r\n"
            "\r\n"
            "/SILENT\tinstalleert zonder vragen; het venster toont de voortgang\r\n"
            "/VERYSILENT\tinstalleert zonder vragen en zonder venster\r\n"
            "/DRIVE=X\tde schijf van de installatiemap (standaard C)\r\n"
            "/PROXY=server:poort\tgebruik deze proxy (poort 1 tot 65535)\r\n"
            "/DATA=NEW of /DATA=EXISTING\teen leeg gegevensbestand (standaard) of de bestaande "
            "gegevens\r\n"
            "/DATADIR=map\tde locatie van de gegevens (standaard de installatiemap)\r\n"
            "/REPLACEDATA\tvervang bestaande gegevens door een leeg gegevensbestand\r\n"
            "/DIR=map\twordt geweigerd: de installatiemap is altijd X:\\MOLVENAR (kies de schijf "
            "met /DRIVE)\r\n"
            "/ALLUSERS\tinstalleert voor alle gebruikers (vraagt beheerdersrechten)\r\n"
            "/NOICONS\tgeen snelkoppeling op het bureaublad\r\n"
            "/NOCANCEL\tAnnuleer en de sluitknop van het venster doen niets\r\n"
            "/UNINSTALL\tverwijdert het programma, de snelkoppeling en de vermelding in Apps en "
            "onderdelen; de gegevens blijven staan\r\n"
            "/SUPPRESSMSGBOXES\taangenomen; een stille installatie toont geen vragen\r\n"
            "/NORESTART\taangenomen; Setup start de pc nooit opnieuw op\r\n"
            "/SP-\taangenomen; Setup vraagt vooraf niets\r\n"
            "/LOG of /LOG=bestand\thet verslag van de installatie (standaard in de map TEMP)\r\n"
            "/? of /HELP\tdeze uitleg\r\n"
            "\r\n"
            "Waarden met spaties staan tussen aanhalingstekens.\r\n"
            "\r\n"
            "Afsluitcodes:\r\n"
            "0\tklaar: geïnstalleerd of verwijderd\r\n"
            "1\tde opdrachtregel is geweigerd, /ALLUSERS zonder beheerdersrechten, of niets om "
            "te verwijderen\r\n"
            "2\tafgebroken of met Nee beantwoord\r\n"
            "3\tde installatie of het verwijderen van het programma is mislukt\r\n"
            "4\tde installatie van de gegevens is mislukt\r\n"
            "5\tde snelkoppeling op het bureaublad kon niet worden gemaakt\r\n"
            "6\tprobeer het later opnieuw: bestanden zijn in gebruik of een andere Setup is "
            "bezig");
}

}  // namespace
