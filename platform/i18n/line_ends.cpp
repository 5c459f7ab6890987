/*
 * Converts line ends by copying the text, either dropping each CR or adding one before a bare LF.
 */
#include "platform/i18n/line_ends.h"

std::string RemoveCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::string CrBeforeLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Testing i == 0 first keeps text[i - 1] inside the text.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}
