// Any text as Setup's command line. Besides not crashing, the parser must
// keep its word: what it read can be written back and is read the same
// way, a refusal names an option that fits its reason, the first refusal
// stays the first whatever follows it, and the mode is the one the line
// asks for even when the line is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/command_line.h"
#include "tests/fuzz/require.h"

using app::CommandLineRefusal;
using app::DataChoice;
using app::ParseCommandLine;
using app::ParsedCommandLine;
using app::RefusalReason;
using app::RefusalText;
using app::RunMode;
using app::SetupOptions;
using app::SplitCommandLine;

namespace {

void Require(bool holds, const char* what) { fuzz::Require(holds, "command line", what); }

bool operator==(const SetupOptions& a, const SetupOptions& b) {
  return a.mode == b.mode && a.drive == b.drive && a.proxyServer == b.proxyServer &&
         a.proxyPort == b.proxyPort && a.data == b.data && a.dataFolder == b.dataFolder &&
         a.replaceData == b.replaceData && a.logFile == b.logFile && a.help == b.help &&
         a.allUsers == b.allUsers && a.noIcons == b.noIcons && a.noCancel == b.noCancel &&
         a.uninstall == b.uninstall && a.removeAfter == b.removeAfter &&
         a.elevated == b.elevated && a.notes == b.notes;
}

bool operator==(const CommandLineRefusal& a, const CommandLineRefusal& b) {
  return a.reason == b.reason && a.option == b.option && a.value == b.value;
}

bool Same(const ParsedCommandLine& a, const ParsedCommandLine& b) {
  return a.options == b.options && a.refusal.has_value() == b.refusal.has_value() &&
         (!a.refusal || *a.refusal == *b.refusal);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The option name without "/" or "-", upper case; empty when it has no
// such start.
std::string NameOf(std::string_view option) {
  if (option.size() < 2 || (option[0] != '/' && option[0] != '-')) return {};
  std::string name;
  for (char c : option.substr(1)) name += UpperAscii(c);
  return name;
}

const char* const kFlags[] = {"SILENT",   "VERYSILENT", "REPLACEDATA",      "?",
                              "HELP",     "ALLUSERS",   "NOICONS",          "NOCANCEL",
                              "NORESTART", "SP-",       "SUPPRESSMSGBOXES", "UNINSTALL",
                              "ELEVATED"};
const char* const kValued[] = {"DRIVE", "PROXY", "DATA", "DATADIR", "LOG", "REMOVE-AFTER"};
// Known only to be refused, with its reason.
const char* const kNotOffered[] = {"DIR"};
// The switches read as notes for the log, each written back as its note's
// first word (a bare /LOG's note names "/LOG").
const char* const kNoted[] = {"/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/LOG"};

template <size_t N>
bool OneOf(const std::string& name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

bool IsFlag(std::string_view option) { return OneOf(NameOf(option), kFlags); }
bool TakesValue(std::string_view option) { return OneOf(NameOf(option), kValued); }

// A word as the line must give it to come back as it is.
std::string Quoted(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos) return word;
  return "\"" + word + "\"";
}

// The options written as a command line of their own.
std::string LineOf(const SetupOptions& o) {
  std::vector<std::string> words;
  if (o.mode == RunMode::kSilent) words.push_back("/SILENT");
  if (o.mode == RunMode::kVerySilent) words.push_back("/VERYSILENT");
  if (o.drive) words.push_back(std::string("/DRIVE=") + *o.drive);
  if (o.proxyServer)
    words.push_back(Quoted("/PROXY=" + *o.proxyServer + ":" + std::to_string(o.proxyPort)));
  if (o.data) words.push_back(*o.data == DataChoice::kNew ? "/DATA=NEW" : "/DATA=EXISTING");
  if (o.dataFolder) words.push_back(Quoted("/DATADIR=" + *o.dataFolder));
  if (o.replaceData) words.push_back("/REPLACEDATA");
  if (o.logFile) words.push_back(Quoted("/LOG=" + *o.logFile));
  if (o.help) words.push_back("/?");
  if (o.allUsers) words.push_back("/ALLUSERS");
  if (o.noIcons) words.push_back("/NOICONS");
  if (o.noCancel) words.push_back("/NOCANCEL");
  if (o.uninstall) words.push_back("/UNINSTALL");
  if (o.removeAfter) words.push_back("/REMOVE-AFTER=" + std::to_string(*o.removeAfter));
  if (o.elevated) words.push_back("/ELEVATED");
  // Each note in the order given, by the switch that made it.
  for (const std::string& note : o.notes)
    for (const char* noted : kNoted)
      if (note.rfind(std::string(noted) + (noted == std::string("/LOG") ? " " : ":"), 0) == 0)
        words.push_back(noted);
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// The mode a line asks for: the first word naming each mode option, with
// or without a value (a refused "/VERYSILENT=1" still shows nothing).
RunMode ModeAskedFor(const std::vector<std::string>& words) {
  bool silent = false, verySilent = false;
  for (const std::string& word : words) {
    const std::string name = NameOf(std::string_view(word).substr(0, word.find('=')));
    silent = silent || name == "SILENT";
    verySilent = verySilent || name == "VERYSILENT";
  }
  return verySilent ? RunMode::kVerySilent : silent ? RunMode::kSilent : RunMode::kInteractive;
}

void CheckWords(std::string_view line, const std::vector<std::string>& words, bool unclosed) {
  size_t quotes = 0;
  for (char c : line) quotes += c == '"';
  Require(unclosed == (quotes % 2 == 1), "an open quote is one left after an odd count");
  for (const std::string& word : words) {
    Require(word.find('"') == std::string::npos, "quotes are removed from words");
    Require(!word.empty() || quotes > 0, "only quotes make an empty word");
  }
  if (unclosed) return;
  // Written back, quoted where needed, the words split the same way.
  std::string again;
  for (const std::string& word : words) again += Quoted(word) + " ";
  bool reopened = true;
  Require(SplitCommandLine(again, &reopened) == words, "quoted words split back to themselves");
  Require(!reopened, "quoted words close their quotes");
}

void CheckOptions(const SetupOptions& o) {
  if (o.drive) Require(*o.drive >= 'A' && *o.drive <= 'Z', "a drive is an upper-case letter");
  Require(o.proxyServer.has_value() == (o.proxyPort != 0), "a proxy comes with its port");
  if (o.proxyServer) {
    Require(o.proxyPort >= 1 && o.proxyPort <= 65535, "a proxy port is 1 to 65535");
    Require(!o.proxyServer->empty(), "a proxy has a host");
    Require(o.proxyServer->find_first_of(" \t:") == std::string::npos,
            "a proxy host has no blank or colon");
  }
  if (o.dataFolder) Require(!o.dataFolder->empty(), "a data folder is not empty");
  if (o.logFile) Require(!o.logFile->empty(), "a log file is not empty");
  for (const std::string& note : o.notes) {
    bool known = false;
    for (const char* noted : kNoted) known = known || note.rfind(noted, 0) == 0;
    Require(known, "a note names the switch that made it");
  }
}

void CheckRefusal(const ParsedCommandLine& parsed, const std::vector<std::string>& words,
                  bool unclosed) {
  const CommandLineRefusal& r = *parsed.refusal;
  // The option named is a word of the line up to its "=", except the
  // "/SILENT" of two modes that exclude each other.
  bool named = r.reason == RefusalReason::kModesExclude;
  for (const std::string& word : words) named = named || word.substr(0, word.find('=')) == r.option;
  Require(named, "the option named is in the line");
  Require(r.option.find('=') == std::string::npos, "the option named has no value");
  if (r.reason != RefusalReason::kValueDoesNotFit)
    Require(r.value.empty(), "a value only when it does not fit");
  switch (r.reason) {
    case RefusalReason::kUnknownOption:
      Require(!IsFlag(r.option) && !TakesValue(r.option), "an unknown option is not known");
      break;
    case RefusalReason::kGivenTwice:
      Require(IsFlag(r.option) || TakesValue(r.option), "an option given twice is known");
      break;
    case RefusalReason::kNeedsValue:
      Require(TakesValue(r.option), "an option that needs a value takes one");
      break;
    case RefusalReason::kTakesNoValue:
      Require(IsFlag(r.option), "an option that takes no value is a flag");
      break;
    case RefusalReason::kValueDoesNotFit: {
      Require(TakesValue(r.option), "a value that does not fit belongs to a valued option");
      // On its own the value does not fit either.
      const ParsedCommandLine alone = ParseCommandLine(Quoted(r.option + "=" + r.value));
      Require(alone.refusal && *alone.refusal == r, "a value that does not fit never fits");
      break;
    }
    case RefusalReason::kUnclosedQuote:
      Require(unclosed, "an unclosed quote is refused only when there is one");
      break;
    case RefusalReason::kModesExclude:
      Require(r.option == "/SILENT" && parsed.options.mode == RunMode::kVerySilent,
              "two modes: /SILENT named, very silent kept");
      break;
    case RefusalReason::kNotOffered:
      Require(OneOf(NameOf(r.option), kNotOffered), "an option not offered is one of those");
      break;
    default:
      Require(false, "a reason of the list");
  }
  if (r.option.find('\0') == std::string::npos && r.value.find('\0') == std::string::npos) {
    const std::string text = RefusalText(r);
    Require(text.find(r.option) != std::string::npos, "the text names the option");
    Require(text.find(r.value) != std::string::npos, "the text names the value");
    Require(text.find("Setup /?") != std::string::npos, "the text points to the help");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The line, and after a NUL (which no real command line holds) text
  // that follows it.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view line = input.substr(0, nul);
  const std::string_view more = nul == std::string_view::npos
                                    ? std::string_view("/SILENT /DATA=MAYBE /X")
                                    : input.substr(nul + 1);

  bool unclosed = false;
  const std::vector<std::string> words = SplitCommandLine(line, &unclosed);
  CheckWords(line, words, unclosed);

  const ParsedCommandLine parsed = ParseCommandLine(line);
  Require(Same(parsed, ParseCommandLine(line)), "parsing again gives the same");
  CheckOptions(parsed.options);
  Require(parsed.options.mode == ModeAskedFor(words), "the mode is the one asked for");
  if (unclosed) Require(parsed.refusal.has_value(), "an open quote is refused");
  if (parsed.refusal) CheckRefusal(parsed, words, unclosed);

  // What was read, written back, is read without refusal as the same.
  const ParsedCommandLine written = ParseCommandLine(LineOf(parsed.options));
  Require(!written.refusal, "the options written back are accepted");
  Require(written.options == parsed.options, "the options written back read the same");

  // A refusal of a word stays the first whatever words follow.
  if (parsed.refusal && !unclosed && parsed.refusal->reason != RefusalReason::kModesExclude) {
    const ParsedCommandLine longer = ParseCommandLine(std::string(line) + " " + std::string(more));
    Require(longer.refusal && *longer.refusal == *parsed.refusal, "the first refusal stays first");
  }
  return 0;
}
