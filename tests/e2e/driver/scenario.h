#pragma once
// Scenario files: one command per line, words separated by blanks, '#'
// starting a comment line. A word in double quotes may hold blanks and the
// escapes \r \n \t \" and \\; a word in single quotes is taken as it
// stands, for Windows paths inside texts. Outside quotes a backslash is an
// ordinary character too.
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ScenarioLine {
  int number = 0;                  // 1-based, for messages
  std::string text;                // the line as written, for messages
  std::vector<std::string> words;  // words[0] is the command
};

// Throws SetupError naming the line when its quoting is broken.
std::vector<ScenarioLine> ReadScenario(std::string_view content);

std::vector<std::string> SplitWords(std::string_view line);

// Replaces ${NAME} by its value; an unknown name is an error, so a typo
// cannot silently become an empty expected text.
std::string ExpandVariables(std::string_view text, const std::map<std::string, std::string>& vars);
