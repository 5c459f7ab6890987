#pragma once
// The header lines of an answer, in order; names compare without regard
// to case.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HeaderList {
 public:
  // Takes one "Name: value" line; a line without a colon is passed over.
  void AddLine(std::string_view line);

  // The value of the first header of that name, or nullptr.
  const std::string* Find(std::string_view name) const;
  std::vector<std::string> FindAll(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view text);
