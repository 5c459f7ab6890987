/*
 * Turns the text of a scenario into numbered lists of words and fills in variables. ReadScenario
 * cuts the text into lines, drops blank ones and comments and gives the rest to SplitWords, which
 * leaves quoted words to ReadQuoted. The errors thrown there carry no line number; ReadScenario
 * adds it. Words come back with any ${NAME} still in them, as ExpandVariables is a separate step
 * for the caller.
 */
#include "tests/e2e/driver/scenario.h"

#include "platform/base/error.h"

using platform::SetupError;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char Unescape(char c) {
  switch (c) {
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      throw SetupError(std::string("unknown escape \\") + c);
  }
}

// Reads a quoted word starting at the quote line[i]; leaves i after the
// closing quote. Only double quotes resolve escapes.
std::string ReadQuoted(std::string_view line, size_t& i) {
  const char quote = line[i];
  std::string word;
  for (++i; i < line.size(); ++i) {
    if (line[i] == quote) {
      ++i;
      // Text directly after the closing quote, as in "a"b, is refused rather than joined on or
      // split off.
      if (i < line.size() && !IsBlank(line[i]))
        throw SetupError("a closing quote must end the word");
      return word;
    }
    if (quote == '"' && line[i] == '\\') {
      // A backslash at the end of the line has nothing to escape, so it ends in the missing-quote
      // error.
      if (++i == line.size()) break;
      word.push_back(Unescape(line[i]));
    } else {
      word.push_back(line[i]);
    }
  }
  throw SetupError("missing closing quote");
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return words;
    // A quote counts only at the start of a word; a"b is one plain word that holds the quote.
    if (line[i] == '"' || line[i] == '\'') {
      words.push_back(ReadQuoted(line, i));
      continue;
    }
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    words.emplace_back(line.substr(start, i - start));
  }
}

std::vector<ScenarioLine> ReadScenario(std::string_view content) {
  std::vector<ScenarioLine> lines;
  int number = 0;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view raw = content.substr(0, end);
    // The last line may lack a newline. Adding 1 to npos would wrap to 0 and read that line for
    // ever.
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string_view::npos || raw[first] == '#') continue;
    ScenarioLine line;
    line.number = number;
    line.text = std::string(raw.substr(first));
    try {
      line.words = SplitWords(raw);
    } catch (const SetupError& e) {
      throw SetupError("line " + std::to_string(number) + ": " + e.what() + ": " + line.text);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string ExpandVariables(std::string_view text, const std::map<std::string, std::string>& vars) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find("${", i);
    if (start == std::string_view::npos) break;
    const size_t close = text.find('}', start);
    if (close == std::string_view::npos) throw SetupError("unclosed ${ in " + std::string(text));
    const std::string name(text.substr(start + 2, close - start - 2));
    const auto found = vars.find(name);
    if (found == vars.end()) throw SetupError("unknown variable ${" + name + "}");
    // The search goes on after the brace in the input, so a ${...} inside a value is not expanded
    // again.
    out.append(text.substr(i, start - i)).append(found->second);
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}
