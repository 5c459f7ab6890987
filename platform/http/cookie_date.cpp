/*
 * Turns the date text of a cookie into seconds since 1970-01-01. The text is split at delimiters,
 * and each token goes to the first field still open that accepts it, in the order time, day,
 * month, year; a token that fits none is passed over. Only when all four were found are the ranges
 * checked and the days counted. No time zone is read, so the time is taken as UTC.
 */
#include "platform/http/cookie_date.h"

#include <cctype>
#include <string>
#include <vector>

namespace platform {

namespace {

bool IsDelimiter(unsigned char c) {
  // The colon (0x3A) is left out between two ranges, which keeps "08:49:37" in one token.
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1*max digits at `at`, which must be followed by the end or by a
// non-digit; moves `at` past them.
bool Digits(std::string_view token, size_t& at, size_t min, size_t max, int& value) {
  size_t n = 0;
  value = 0;
  while (at + n < token.size() && IsDigit(token[at + n])) {
    // One digit too many fails the token instead of cutting it: "1994" is no day and stays
    // available as the year.
    if (++n > max) return false;
    value = value * 10 + (token[at + n - 1] - '0');
  }
  at += n;
  return n >= min;
}

// 1*max digits at the start of the token, then the end or a non-digit.
bool Number(std::string_view token, size_t min, size_t max, int& value) {
  size_t at = 0;
  return Digits(token, at, min, max, value);
}

bool Time(std::string_view token, int& h, int& m, int& s) {
  size_t at = 0;
  return Digits(token, at, 1, 2, h) && at < token.size() && token[at++] == ':' &&
         Digits(token, at, 1, 2, m) && at < token.size() && token[at++] == ':' &&
         Digits(token, at, 1, 2, s);
}

int Month(std::string_view token) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  // Only the first three letters count, in either case, so "November" gives 11; 0 means no month.
  if (token.size() < 3) return 0;
  std::string prefix(token.substr(0, 3));
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < 12; ++i)
    if (prefix == kMonths[i]) return i + 1;
  return 0;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count to the year before, so a leap day falls at the end of the shifted
  // year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is
  // 719468, which leaves 0.
  return era * 146097 + doe - 719468;
}

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDelimiter(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !IsDelimiter(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

}  // namespace

std::optional<int64_t> ParseCookieDate(std::string_view text) {
  bool haveTime = false, haveDay = false, haveMonth = false, haveYear = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  for (std::string_view token : Tokens(text)) {
    // A failed try may leave part of a number in its variables; the have flags alone tell whether
    // a value counts, and a later match overwrites it.
    if (!haveTime && Time(token, hour, minute, second)) {
      haveTime = true;
    } else if (!haveDay && Number(token, 1, 2, day)) {
      haveDay = true;
    } else if (!haveMonth && (month = Month(token)) != 0) {
      haveMonth = true;
    } else if (!haveYear && Number(token, 2, 4, year)) {
      haveYear = true;
    }
  }
  if (!haveTime || !haveDay || !haveMonth || !haveYear) return std::nullopt;
  // "94" becomes 1994 and "07" becomes 2007; a value such as 150 stays as it is and fails the
  // check against 1601.
  if (year >= 70 && year <= 99)
    year += 1900;
  else if (year >= 0 && year <= 69)
    year += 2000;
  if (year < 1601 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return std::nullopt;
  // "Sun, 06 Nov 1994 08:49:37 GMT" gives 9075 days and 31777 seconds, 784111777 in all.
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace platform
