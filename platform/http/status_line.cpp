/*
 * Reads the code between the first blanks of a status line, 200 from "HTTP/1.1 200 OK"; the range
 * check after each digit stops long numbers before the long long can overflow.
 */
#include "platform/http/status_line.h"

#include <limits>

int StatusCodeOf(std::string_view statusLine) {
  size_t at = statusLine.find(' ');
  if (at == std::string_view::npos) return -1;
  while (at < statusLine.size() && statusLine[at] == ' ') ++at;
  const size_t end = statusLine.find(' ', at);
  const std::string_view digits = statusLine.substr(at, end == std::string_view::npos ? end : end - at);
  if (digits.empty()) return -1;
  long long code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
    if (code > std::numeric_limits<int>::max()) return -1;
  }
  return static_cast<int>(code);
}
