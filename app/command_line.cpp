/*
 * Turns Setup's command line into options, or into a refusal with its text. ParseCommandLine has
 * SplitCommandLine cut the line into words, looks up each word's name in kOptions and uses SetFlag
 * or ReadValue to fill one shared SetupOptions. Reading goes on after a refusal, so the options
 * still hold what the other words gave; a caller must look at the refusal before acting on them.
 * RefusalText and CommandLineHelpText make the texts shown to the user.
 */
#include "app/command_line.h"

#include <cctype>

#include "platform/base/format.h"
#include "platform/i18n/translate.h"

using platform::Format;
using platform::ResourceText;
using platform::TranslateText;

namespace app {

namespace {

// The values index the seen array in ParseCommandLine, which is sized by kHelp: a new option goes
// before kHelp, or its index falls outside the array.
enum class Option {
  kSilent,
  kVerySilent,
  kDrive,
  kProxy,
  kData,
  kDataDir,
  kReplaceData,
  kLog,
  kHelp,
};

struct OptionRow {
  const char* name;  // upper case, without "/"
  Option option;
  bool takesValue;
};

// A name must match in full; /SIL does not stand for /SILENT. The rows ? and HELP share one
// option, so "/? /HELP" counts as given twice.
constexpr OptionRow kOptions[] = {
    {"SILENT", Option::kSilent, false},
    {"VERYSILENT", Option::kVerySilent, false},
    {"DRIVE", Option::kDrive, true},
    {"PROXY", Option::kProxy, true},
    {"DATA", Option::kData, true},
    {"DATADIR", Option::kDataDir, true},
    {"REPLACEDATA", Option::kReplaceData, false},
    {"LOG", Option::kLog, true},
    {"?", Option::kHelp, false},
    {"HELP", Option::kHelp, false},
};

std::string Upper(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for a negative char, hence the cast to unsigned char first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool AllDigits(std::string_view text) {
  // The loop alone would accept an empty text, and std::stoi in ReadProxy throws on one.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool HasBlank(std::string_view text) { return text.find_first_of(" \t") != std::string_view::npos; }

// A drive letter, "D" or "D:".
std::optional<char> DriveValue(std::string_view value) {
  // "d:" becomes "d" and then 'D'; "D:\" has three characters and is refused.
  if (value.size() == 2 && value[1] == ':') value.remove_suffix(1);
  if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0]))) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

// "host:port" with a port from 1 to 65535.
bool ReadProxy(std::string_view value, SetupOptions& options) {
  // Splits at the last colon, so "proxy:8080" gives host "proxy" and port "8080". A host that
  // still holds a colon, as in "::1:8080", is refused below.
  const size_t colon = value.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view host = value.substr(0, colon);
  const std::string_view port = value.substr(colon + 1);
  if (HasBlank(host) || host.find(':') != std::string_view::npos) return false;
  // Five digits at most keep std::stoi within an int: 99999 still converts and then fails the
  // range check, while "00080" passes as 80.
  if (!AllDigits(port) || port.size() > 5) return false;
  const int number = std::stoi(std::string(port));
  if (number < 1 || number > 65535) return false;
  // Written only after every check, so a refused value leaves both proxy fields as they were.
  options.proxyServer = std::string(host);
  options.proxyPort = number;
  return true;
}

// Stores a value that fits; false otherwise.
bool ReadValue(Option option, std::string_view value, SetupOptions& options) {
  // Flags end in the default case; ParseCommandLine sends only options that take a value here.
  switch (option) {
    case Option::kDrive:
      options.drive = DriveValue(value);
      return options.drive.has_value();
    case Option::kProxy:
      return ReadProxy(value, options);
    case Option::kData: {
      const std::string upper = Upper(value);
      if (upper == "NEW")
        options.data = DataChoice::kNew;
      else if (upper == "EXISTING")
        options.data = DataChoice::kExisting;
      // Tells a match only because the field was empty before: ParseCommandLine refuses a repeated
      // /DATA before it gets here.
      return options.data.has_value();
    }
    case Option::kDataDir:
      if (value.empty()) return false;
      options.dataFolder = std::string(value);
      return true;
    case Option::kLog:
      if (value.empty()) return false;
      options.logFile = std::string(value);
      return true;
    default:
      return false;
  }
}

void SetFlag(Option option, SetupOptions& options) {
  switch (option) {
    case Option::kSilent:
      // Never lowers /VERYSILENT to /SILENT. When both are given the line is refused, but in
      // either order the mode stays kVerySilent, the quieter way to report it.
      if (options.mode == RunMode::kInteractive) options.mode = RunMode::kSilent;
      break;
    case Option::kVerySilent:
      options.mode = RunMode::kVerySilent;
      break;
    case Option::kReplaceData:
      options.replaceData = true;
      break;
    case Option::kHelp:
      options.help = true;
      break;
    default:
      break;
  }
}

}  // namespace

// Cuts the line at blanks outside quotes. Quotes are dropped and may stand inside a word:
// /DATADIR="C:\My Data" gives the single word /DATADIR=C:\My Data. A backslash does not escape a
// quote, so a quoted folder may end with one. With an open quote the rest of the line joins the
// last word, and unclosed, which may be null, is set.
std::vector<std::string> SplitCommandLine(std::string_view line, bool* unclosed) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // Set by the quote itself, so that "" yields an empty word instead of nothing.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  if (unclosed) *unclosed = quoted;
  return words;
}

ParsedCommandLine ParseCommandLine(std::string_view line) {
  ParsedCommandLine parsed;
  SetupOptions& options = parsed.options;
  // Keeps the first refusal only; later ones are dropped, so the order of the checks decides what
  // the user reads.
  auto refuse = [&parsed](RefusalReason reason, std::string option, std::string value = {}) {
    if (!parsed.refusal)
      parsed.refusal = CommandLineRefusal{reason, std::move(option), std::move(value)};
  };
  bool unclosed = false;
  const std::vector<std::string> words = SplitCommandLine(line, &unclosed);
  bool seen[static_cast<int>(Option::kHelp) + 1] = {};
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    // Without "=" the position is npos and the name is the whole word. With several, the first one
    // splits: /LOG=a=b has the value "a=b".
    const std::string name = word.substr(0, equals);
    const OptionRow* row = nullptr;
    if (name.size() > 1 && (name[0] == '/' || name[0] == '-')) {
      const std::string upper = Upper(name.substr(1));
      for (const OptionRow& candidate : kOptions)
        if (upper == candidate.name) row = &candidate;
    }
    if (!row) {
      refuse(RefusalReason::kUnknownOption, name);
      continue;
    }
    // Marked per option before its value is read, so a second /DRIVE is refused even when the
    // first one had a bad value.
    bool& given = seen[static_cast<int>(row->option)];
    if (given) {
      refuse(RefusalReason::kGivenTwice, name);
      continue;
    }
    given = true;
    if (!row->takesValue) {
      // A mode given a value is refused, yet it still says how the refusal
      // may be shown: a script's "/VERYSILENT=1" must not wait for a click.
      const bool mode = row->option == Option::kSilent || row->option == Option::kVerySilent;
      if (equals != std::string::npos) refuse(RefusalReason::kTakesNoValue, name);
      if (equals == std::string::npos || mode) SetFlag(row->option, options);
      continue;
    }
    if (equals == std::string::npos) {
      refuse(RefusalReason::kNeedsValue, name);
      continue;
    }
    const std::string value = word.substr(equals + 1);
    if (!ReadValue(row->option, value, options))
      refuse(RefusalReason::kValueDoesNotFit, name, value);
  }
  // Checked after the loop, since the two may come in either order with other words between them.
  if (seen[static_cast<int>(Option::kSilent)] && seen[static_cast<int>(Option::kVerySilent)])
    refuse(RefusalReason::kModesExclude, "/SILENT");
  // Only now: the words before the open quote were read as given.
  if (unclosed) {
    const std::string last = words.empty() ? std::string("\"") : words.back();
    // Names the option without its value: /LOG="C:\a b is reported as /LOG.
    refuse(RefusalReason::kUnclosedQuote, last.substr(0, last.find('=')));
  }
  return parsed;
}

std::string RefusalText(const CommandLineRefusal& refusal) {
  // Points into the refusal's own string, which outlives the formatting below.
  const char* option = refusal.option.c_str();
  std::string text;
  switch (refusal.reason) {
    case RefusalReason::kUnknownOption:
      text = Format(ResourceText("Onbekende optie: %s").c_str(), option);
      break;
    case RefusalReason::kGivenTwice:
      text = Format(ResourceText("De optie %s is meer dan eens gegeven.").c_str(), option);
      break;
    case RefusalReason::kNeedsValue:
      text = Format(ResourceText("De optie %s heeft een waarde na \"=\" nodig.").c_str(), option);
      break;
    case RefusalReason::kTakesNoValue:
      text = Format(ResourceText("De optie %s heeft geen waarde.").c_str(), option);
      break;
    case RefusalReason::kValueDoesNotFit:
      // The one text with two places: the value fills the first and the option the second, so a
      // translation has to keep that order.
      text = Format(ResourceText("De waarde \"%s\" past niet bij de optie %s.").c_str(),
                    refusal.value.c_str(), option);
      break;
    case RefusalReason::kUnclosedQuote:
      text = Format(ResourceText("Het aanhalingsteken in %s wordt niet gesloten.").c_str(), option);
      break;
    case RefusalReason::kModesExclude:
      // The text names both modes itself, so the refusal's option is not used.
      text = TranslateText("De opties /SILENT en /VERYSILENT sluiten elkaar uit.");
      break;
  }
  return text + "\r\n" + TranslateText("Setup /? toont de mogelijke opties.");
}

std::string CommandLineHelpText() {
  // A tab parts each option or exit code from its explanation. The port range and the option names
  // repeat what ReadProxy and kOptions accept, so a change there needs one here too.
  return TranslateText(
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
      "/LOG=bestand\thet verslag van de installatie (standaard in de map TEMP)\r\n"
      "/? of /HELP\tdeze uitleg\r\n"
      "\r\n"
      "Waarden met spaties staan tussen aanhalingstekens.\r\n"
      "\r\n"
      "Afsluitcodes:\r\n"
      "0\tgeïnstalleerd\r\n"
      "1\tde opdrachtregel is geweigerd\r\n"
      "2\tafgebroken door de gebruiker\r\n"
      "3\tde installatie van het programma is mislukt\r\n"
      "4\tde installatie van de gegevens is mislukt\r\n"
      "5\tde snelkoppeling op het bureaublad kon niet worden gemaakt");
}

}  // namespace app
