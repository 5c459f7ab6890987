/*
 * Stores header lines as trimmed name and value pairs in arrival order and searches them one by
 * one, without regard to case.
 */
#include "platform/http/header_list.h"

#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Returns a view into the caller's text, which must outlive it; all-blank text gives an empty
// view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits at the first colon only, so "Host: a:80" keeps "a:80" as its value.
void HeaderList::AddLine(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  fields_.emplace_back(std::string(Trim(line.substr(0, colon))),
                       std::string(Trim(line.substr(colon + 1))));
}

// The pointer leads into the list, so a later AddLine may leave it dangling; FindAll copies
// instead.
const std::string* HeaderList::Find(std::string_view name) const {
  for (const auto& [fieldName, value] : fields_)
    if (EqualsIgnoringCase(fieldName, name)) return &value;
  return nullptr;
}

std::vector<std::string> HeaderList::FindAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [fieldName, value] : fields_)
    if (EqualsIgnoringCase(fieldName, name)) values.push_back(value);
  return values;
}
