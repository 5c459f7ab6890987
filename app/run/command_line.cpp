#include "app/run/command_line.h"

#include <cctype>

#include "platform/base/format.h"
#include "platform/i18n/translate.h"

using platform::Format;
using platform::ResourceText;
using platform::TranslateText;

namespace app {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool HasBlank(std::string_view text) { return text.find_first_of(" \t") != std::string_view::npos; }

// A drive letter, "D" or "D:".
std::optional<char> DriveValue(std::string_view value) {
  if (value.size() == 2 && value[1] == ':') value.remove_suffix(1);
  if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0]))) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

// "host:port" with a port from 1 to 65535.
bool ReadProxy(std::string_view value, SetupOptions& options) {
  const size_t colon = value.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view host = value.substr(0, colon);
  const std::string_view port = value.substr(colon + 1);
  if (HasBlank(host) || host.find(':') != std::string_view::npos) return false;
  if (!AllDigits(port) || port.size() > 5) return false;
  const int number = std::stoi(std::string(port));
  if (number < 1 || number > 65535) return false;
  options.proxyServer = std::string(host);
  options.proxyPort = number;
  return true;
}

// A path or file name: anything but nothing.
bool ReadName(std::string_view value, std::optional<std::string>& name) {
  if (value.empty()) return false;
  name = std::string(value);
  return true;
}

enum class Kind {
  kFlag,           // no value
  kMode,           // no value; a run mode: the modes exclude each other, and a
                   // mode given a value is refused yet still sets its mode
  kValue,          // a value after "="
  kOptionalValue,  // a value after "=", or none: read with an empty value
  kNotOffered,     // refused however it is given, with the row's reason
};

// Reads an option into the options: a value is stored when it fits, and
// false is returned when it does not. An option without a value is read
// with an empty one and always fits.
using Reader = bool (*)(std::string_view value, SetupOptions& options);

// One option: all that the parser and the "/?" box know of it.
struct OptionRow {
  const char* names[2];  // upper case, without "/" or "-"; a second is another name for it
  Kind kind;
  Reader read;
  const char* help;  // its line in the "/?" box: as it is written, a tab, what it does;
                     // empty for an option Setup gives only to itself
  const char* notOffered = nullptr;  // for kNotOffered: why, and what to give instead
};

// A switch that asks for what Setup does anyway: accepted, and the log
// says why nothing follows from it.
bool Noted(SetupOptions& o, const char* note) {
  o.notes.push_back(note);
  return true;
}

bool Refuse(std::string_view, SetupOptions&) { return false; }

constexpr OptionRow kOptions[] = {
    {{"SILENT"},
     Kind::kMode,
     [](std::string_view, SetupOptions& o) {
       // A very silent run stays very silent, whichever mode came first.
       if (o.mode == RunMode::kInteractive) o.mode = RunMode::kSilent;
       return true;
     },
     "/SILENT\tinstalleert zonder vragen; het venster toont de voortgang"},
    {{"VERYSILENT"},
     Kind::kMode,
     [](std::string_view, SetupOptions& o) {
       o.mode = RunMode::kVerySilent;
       return true;
     },
     "/VERYSILENT\tinstalleert zonder vragen en zonder venster"},
    {{"DRIVE"},
     Kind::kValue,
     [](std::string_view value, SetupOptions& o) {
       o.drive = DriveValue(value);
       return o.drive.has_value();
     },
     "/DRIVE=X\tde schijf van de installatiemap (standaard C)"},
    {{"PROXY"},
     Kind::kValue,
     ReadProxy,
     "/PROXY=server:poort\tgebruik deze proxy (poort 1 tot 65535)"},
    {{"DATA"},
     Kind::kValue,
     [](std::string_view value, SetupOptions& o) {
       const std::string upper = Upper(value);
       if (upper == "NEW")
         o.data = DataChoice::kNew;
       else if (upper == "EXISTING")
         o.data = DataChoice::kExisting;
       return o.data.has_value();
     },
     "/DATA=NEW of /DATA=EXISTING\teen leeg gegevensbestand (standaard) of de bestaande "
     "gegevens"},
    {{"DATADIR"},
     Kind::kValue,
     [](std::string_view value, SetupOptions& o) { return ReadName(value, o.dataFolder); },
     "/DATADIR=map\tde locatie van de gegevens (standaard de installatiemap)"},
    {{"REPLACEDATA"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.replaceData = true;
       return true;
     },
     "/REPLACEDATA\tvervang bestaande gegevens door een leeg gegevensbestand"},
    {{"DIR"},
     Kind::kNotOffered,
     Refuse,
     "/DIR=map\twordt geweigerd: de installatiemap is altijd X:\\MOLVENAR (kies de schijf met "
     "/DRIVE)",
     "De optie %s wordt niet aangenomen: de installatiemap is altijd X:\\MOLVENAR\\. Kies de "
     "schijf met /DRIVE=X."},
    {{"ALLUSERS"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.allUsers = true;
       return true;
     },
     "/ALLUSERS\tinstalleert voor alle gebruikers (vraagt beheerdersrechten)"},
    {{"NOICONS"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.noIcons = true;
       return true;
     },
     "/NOICONS\tgeen snelkoppeling op het bureaublad"},
    {{"NOCANCEL"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.noCancel = true;
       return true;
     },
     "/NOCANCEL\tAnnuleer en de sluitknop van het venster doen niets"},
    {{"UNINSTALL"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.uninstall = true;
       return true;
     },
     "/UNINSTALL\tverwijdert het programma, de snelkoppeling en de vermelding in Apps en "
     "onderdelen; de gegevens blijven staan"},
    {{"REMOVE-AFTER"},
     Kind::kValue,
     [](std::string_view value, SetupOptions& o) {
       if (!AllDigits(value) || value.size() > 10) return false;
       const unsigned long long id = std::stoull(std::string(value));
       if (id == 0 || id > 0xFFFFFFFFull) return false;
       o.removeAfter = static_cast<unsigned long>(id);
       return true;
     },
     ""},
    {{"ELEVATED"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.elevated = true;
       return true;
     },
     ""},
    {{"SUPPRESSMSGBOXES"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       return Noted(o, "/SUPPRESSMSGBOXES: nothing to do, a silent run shows no box");
     },
     "/SUPPRESSMSGBOXES\taangenomen; een stille installatie toont geen vragen"},
    {{"NORESTART"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       return Noted(o, "/NORESTART: nothing to do, Setup never restarts the PC");
     },
     "/NORESTART\taangenomen; Setup start de pc nooit opnieuw op"},
    {{"SP-"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       return Noted(o, "/SP-: nothing to do, Setup asks nothing before it starts");
     },
     "/SP-\taangenomen; Setup vraagt vooraf niets"},
    {{"LOG"},
     Kind::kOptionalValue,
     [](std::string_view value, SetupOptions& o) {
       if (value.empty()) return Noted(o, "/LOG without a file: the log is in the default place");
       return ReadName(value, o.logFile);
     },
     "/LOG of /LOG=bestand\thet verslag van de installatie (standaard in de map TEMP)"},
    {{"?", "HELP"},
     Kind::kFlag,
     [](std::string_view, SetupOptions& o) {
       o.help = true;
       return true;
     },
     "/? of /HELP\tdeze uitleg"},
};

constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

constexpr bool SameName(const char* a, const char* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Whether a word's name can hold c: a name is compared in upper case, "="
// ends it, and blanks and quotes never reach it.
constexpr bool CanBeInName(char c) {
  return !(c >= 'a' && c <= 'z') && c != '=' && c != ' ' && c != '\t' && c != '"';
}

// Each row reads and explains itself, and each of its names can be given
// and is nowhere else in the table.
constexpr bool RowsAreSound() {
  for (size_t i = 0; i < kOptionCount; ++i) {
    if (!kOptions[i].names[0] || !kOptions[i].read || !kOptions[i].help) return false;
    if ((kOptions[i].kind == Kind::kNotOffered) != (kOptions[i].notOffered != nullptr))
      return false;
    for (size_t k = 0; k < 2; ++k) {
      const char* name = kOptions[i].names[k];
      if (!name) continue;
      if (!*name) return false;
      for (const char* c = name; *c; ++c)
        if (!CanBeInName(*c)) return false;
      for (size_t j = 0; j < kOptionCount; ++j)
        for (size_t l = 0; l < 2; ++l) {
          const char* other = kOptions[j].names[l];
          if (other && (i != j || k != l) && SameName(name, other)) return false;
        }
    }
  }
  return true;
}
static_assert(
    RowsAreSound(),
    "an option row lacks a name, its reader, its help line or its reason for a refusal, or a name "
    "of it cannot be found");

// The row a word's name (up to "=") stands for, or nullptr.
const OptionRow* FindOption(const std::string& name) {
  if (name.size() < 2 || (name[0] != '/' && name[0] != '-')) return nullptr;
  const std::string upper = Upper(name.substr(1));
  for (const OptionRow& row : kOptions)
    for (const char* known : row.names)
      if (known && upper == known) return &row;
  return nullptr;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line, bool* unclosed) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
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
  auto refuse = [&parsed](RefusalReason reason, std::string option, std::string value = {}) {
    if (!parsed.refusal)
      parsed.refusal = CommandLineRefusal{reason, std::move(option), std::move(value)};
  };
  bool unclosed = false;
  const std::vector<std::string> words = SplitCommandLine(line, &unclosed);
  bool seen[kOptionCount] = {};
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (!row) {
      refuse(RefusalReason::kUnknownOption, name);
      continue;
    }
    bool& given = seen[row - kOptions];
    if (given) {
      refuse(RefusalReason::kGivenTwice, name);
      continue;
    }
    given = true;
    if (row->kind == Kind::kNotOffered) {
      refuse(RefusalReason::kNotOffered, name);
      continue;
    }
    if (row->kind == Kind::kOptionalValue && equals == std::string::npos) {
      row->read({}, options);
      continue;
    }
    if (row->kind != Kind::kValue && row->kind != Kind::kOptionalValue) {
      // A mode given a value is refused, yet it still says how the refusal
      // may be shown: a script's "/VERYSILENT=1" must not wait for a click.
      if (equals != std::string::npos) refuse(RefusalReason::kTakesNoValue, name);
      if (equals == std::string::npos || row->kind == Kind::kMode) row->read({}, options);
      continue;
    }
    if (equals == std::string::npos) {
      refuse(RefusalReason::kNeedsValue, name);
      continue;
    }
    const std::string value = word.substr(equals + 1);
    // An empty value is no value: "/LOG=" names no file.
    if (value.empty() || !row->read(value, options)) refuse(RefusalReason::kValueDoesNotFit, name, value);
  }
  // The modes exclude each other; the refusal names the first of the table.
  const OptionRow* firstMode = nullptr;
  int modesGiven = 0;
  for (size_t i = 0; i < kOptionCount; ++i) {
    if (kOptions[i].kind != Kind::kMode) continue;
    if (!firstMode) firstMode = &kOptions[i];
    modesGiven += seen[i];
  }
  if (modesGiven > 1) refuse(RefusalReason::kModesExclude, std::string("/") + firstMode->names[0]);
  // Only now: the words before the open quote were read as given.
  if (unclosed) {
    const std::string last = words.empty() ? std::string("\"") : words.back();
    refuse(RefusalReason::kUnclosedQuote, last.substr(0, last.find('=')));
  }
  return parsed;
}

std::string RefusalText(const CommandLineRefusal& refusal) {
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
      text = Format(ResourceText("De waarde \"%s\" past niet bij de optie %s.").c_str(),
                    refusal.value.c_str(), option);
      break;
    case RefusalReason::kUnclosedQuote:
      text = Format(ResourceText("Het aanhalingsteken in %s wordt niet gesloten.").c_str(), option);
      break;
    case RefusalReason::kModesExclude:
      text = TranslateText("De opties /SILENT en /VERYSILENT sluiten elkaar uit.");
      break;
    case RefusalReason::kNotOffered: {
      const OptionRow* row = FindOption(refusal.option);
      text = Format(ResourceText(row && row->notOffered ? row->notOffered : "Onbekende optie: %s")
                        .c_str(),
                    option);
      break;
    }
  }
  return text + "\r\n" + TranslateText("Setup /? toont de mogelijke opties.");
}

std::string CommandLineHelpText() {
  // A catalogue holds the box as one text: it is put together first and
  // translated whole.
  std::string text = "Setup [opties]\r\n\r\n";
  for (const OptionRow& row : kOptions)
    if (*row.help) text += std::string(row.help) + "\r\n";
  text +=
      "\r\n"
      "Waarden met spaties staan tussen aanhalingstekens.\r\n"
      "\r\n"
      "Afsluitcodes:\r\n"
      "0\tklaar: geïnstalleerd of verwijderd\r\n"
      "1\tde opdrachtregel is geweigerd, /ALLUSERS zonder beheerdersrechten, of niets om te "
      "verwijderen\r\n"
      "2\tafgebroken of met Nee beantwoord\r\n"
      "3\tde installatie of het verwijderen van het programma is mislukt\r\n"
      "4\tde installatie van de gegevens is mislukt\r\n"
      "5\tde snelkoppeling op het bureaublad kon niet worden gemaakt\r\n"
      "6\tprobeer het later opnieuw: bestanden zijn in gebruik of een andere Setup is bezig";
  return TranslateText(text);
}

}  // namespace app
