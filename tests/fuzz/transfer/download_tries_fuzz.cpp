// A server's answer head as the rules of trying again read it:
// "Retry-After" (with "Date"), the basis for asking the rest later
// ("Content-Length", "Transfer-Encoding", "ETag", "Last-Modified") and the
// "Content-Range" of a 206. Each reading is held to what it promises, and
// where it can be worked out another way, to that.
//
// The input is text: a first line "NOW FROM LENGTH" (the clock in seconds
// and the part on disk; numbers left out keep their default), then the
// header lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/cookie_date.h"
#include "platform/http/http_message.h"
#include "transfer/download_tries.h"
#include "tests/fuzz/require.h"

using platform::BuildRequestHead;
using platform::HeaderList;
using platform::ParseCookieDate;
using platform::RequestFields;
using platform::Trim;
using platform::Url;
using transfer::IsTheRest;
using transfer::kLongestRetryAfterSeconds;
using transfer::RangeFrom;
using transfer::ReadRetryAfter;
using transfer::ResumeBasis;
using transfer::ResumeBasisOf;
using transfer::RetryAfter;

namespace {

void Require(bool holds, const char* what) { fuzz::Require(holds, "download tries", what); }

constexpr int64_t kInt32Max = 2147483647;
// The clock as std::time can give it: 1970 to the end of year 9999.
constexpr int64_t kLastSecond = 253402300799;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Decimal digits without a leading zero (but "0"), up to 18 of them.
std::optional<int64_t> Canonical(std::string_view text) {
  if (!AllDigits(text) || text.size() > 18 || (text.size() > 1 && text[0] == '0'))
    return std::nullopt;
  int64_t n = 0;
  for (char c : text) n = n * 10 + (c - '0');
  return n;
}

// A signed decimal at `at`, blanks before it skipped; nothing when there is
// no number there.
std::optional<int64_t> NextNumber(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const bool negative = at < line.size() && line[at] == '-';
  size_t i = at + (negative ? 1 : 0);
  int64_t n = 0;
  size_t digits = 0;
  for (; i < line.size() && IsDigit(line[i]) && digits < 18; ++i, ++digits)
    n = n * 10 + (line[i] - '0');
  if (digits == 0) return std::nullopt;
  at = i;
  return negative ? -n : n;
}

std::string_view Field(const HeaderList& headers, std::string_view name) {
  const std::string* value = headers.Find(name);
  return value ? Trim(*value) : std::string_view();
}

bool HasChunked(std::string_view coding) {
  return platform::Lower(coding).find("chunked") != std::string::npos;
}

void CheckRetryAfter(const HeaderList& headers, int64_t now) {
  const RetryAfter r = ReadRetryAfter(headers, now);
  Require(r.kind == RetryAfter::kAbsent || r.kind == RetryAfter::kWait ||
              r.kind == RetryAfter::kTooLong,
          "Retry-After: a kind of the list");
  if (r.kind == RetryAfter::kWait)
    Require(r.waitMs >= 0 && r.waitMs <= kLongestRetryAfterSeconds * 1000 && r.waitMs % 1000 == 0,
            "Retry-After: a wait of whole seconds within the longest");
  else
    Require(r.waitMs == 0, "Retry-After: no wait unless waiting");

  const std::string_view value = Field(headers, "Retry-After");
  if (value.empty()) {
    Require(r.kind == RetryAfter::kAbsent, "Retry-After: none without a value");
    return;
  }
  if (AllDigits(value)) {
    // Delay seconds, leading zeros and all.
    const std::string_view significant =
        value.substr(std::min(value.find_first_not_of('0'), value.size() - 1));
    const std::optional<int64_t> seconds = Canonical(significant);
    if (seconds && *seconds <= kLongestRetryAfterSeconds) {
      Require(r.kind == RetryAfter::kWait && r.waitMs == *seconds * 1000,
              "Retry-After: delay seconds within the longest are waited");
    } else {
      Require(r.kind == RetryAfter::kTooLong, "Retry-After: longer delay seconds are too long");
    }
    return;
  }
  const std::optional<int64_t> at = ParseCookieDate(value);
  if (!at) {
    Require(r.kind == RetryAfter::kAbsent, "Retry-After: neither seconds nor a date is none");
    return;
  }
  const std::optional<int64_t> serverNow = ParseCookieDate(Field(headers, "Date"));
  const int64_t seconds = std::max<int64_t>(0, *at - serverNow.value_or(now));
  if (seconds <= kLongestRetryAfterSeconds)
    Require(r.kind == RetryAfter::kWait && r.waitMs == seconds * 1000,
            "Retry-After: a near date is waited for");
  else
    Require(r.kind == RetryAfter::kTooLong, "Retry-After: a far date is too long");
  // A later clock never makes the wait longer.
  if (now < kLastSecond) {
    const RetryAfter later = ReadRetryAfter(headers, now + 1);
    if (r.kind == RetryAfter::kWait)
      Require(later.kind == RetryAfter::kWait && later.waitMs <= r.waitMs,
              "Retry-After: a later clock waits no longer");
  }
}

void CheckResumeBasis(const HeaderList& headers, int64_t from) {
  const std::optional<ResumeBasis> basis = ResumeBasisOf(headers);
  const std::string_view length = Field(headers, "Content-Length");
  const std::string_view tag = Field(headers, "ETag");
  if (!basis) {
    // A plain length and a plain strong tag are always enough.
    const bool plainLength = AllDigits(length) && length.size() <= 9 &&
                             length.find_first_not_of('0') != std::string_view::npos;
    const bool plainTag = tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' &&
                          std::all_of(tag.begin() + 1, tag.end() - 1, [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                          });
    Require(!(plainLength && plainTag && !HasChunked(Field(headers, "Transfer-Encoding"))),
            "resume: a plain length and strong tag are a basis");
    return;
  }
  Require(basis->length >= 1 && basis->length <= kInt32Max,
          "resume: a length the body reader takes");
  Require(AllDigits(length) && length.size() <= 10, "resume: the length is ten digits at most");
  int64_t n = 0;
  for (char c : length) n = n * 10 + (c - '0');
  Require(n == basis->length, "resume: the length is the Content-Length");
  Require(!HasChunked(Field(headers, "Transfer-Encoding")), "resume: not a chunked body");
  const std::string& v = basis->validator;
  Require(!v.empty(), "resume: a validator");
  const bool isTag = v == tag && v.size() >= 2 && v.front() == '"' && v.back() == '"' &&
                     v.find('"', 1) == v.size() - 1;
  const bool isDate = v == Field(headers, "Last-Modified") && ParseCookieDate(v).has_value();
  Require(isTag || isDate, "resume: the validator is the strong tag or the date");

  // The validator goes back in "If-Range": it must stay one header line.
  Url url;
  url.host = "files.example";
  url.path = "/molvenar/main.zip";
  RequestFields fields;
  fields.accept = "*/*";
  fields.userAgent = "Molvenar Setup";
  fields.range = RangeFrom(from > 0 ? from : 1);
  fields.ifRange = v;
  const std::string head = BuildRequestHead(url, false, fields);
  fields.ifRange = "\"x\"";
  const std::string plain = BuildRequestHead(url, false, fields);
  auto lines = [](const std::string& text) {
    size_t count = 0;
    for (char c : text) count += c == '\n' || c == '\r' || c == '\0';
    return count;
  };
  Require(lines(head) == lines(plain), "resume: the validator adds no line to a request");
  Require(head.find("\r\nIf-Range: " + v + "\r\n") != std::string::npos,
          "resume: the validator is sent as it came");
}

// "bytes FIRST-LAST/COMPLETE" with plain numbers, as one reads it on its own.
struct Range {
  int64_t first, last, complete;
};
std::optional<Range> ReadRange(std::string_view text) {
  constexpr std::string_view kUnit = "bytes ";
  if (text.substr(0, kUnit.size()) != kUnit) return std::nullopt;
  text.remove_prefix(kUnit.size());
  const size_t dash = text.find('-'), slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return std::nullopt;
  const auto first = Canonical(text.substr(0, dash));
  const auto last = Canonical(text.substr(dash + 1, slash - dash - 1));
  const auto complete = Canonical(text.substr(slash + 1));
  if (!first || !last || !complete) return std::nullopt;
  return Range{*first, *last, *complete};
}

void CheckTheRest(const HeaderList& headers, int64_t from, int64_t length) {
  const std::optional<Range> range = ReadRange(Field(headers, "Content-Range"));
  const std::optional<int64_t> count = Canonical(Field(headers, "Content-Length"));
  // Exactly the rest: from `from` to the end, `length` - `from` bytes.
  auto isRest = [&](int64_t f, int64_t l) {
    return range && f > 0 && f < l && range->first == f && range->last == l - 1 &&
           range->complete == l && count && *count == l - f;
  };
  const bool rest = IsTheRest(headers, from, length);
  Require(rest == isRest(from, length), "range: the rest exactly when it is the rest");
  if (rest)
    Require(range->first <= range->last && range->last < range->complete &&
                *count == range->last - range->first + 1,
            "range: first <= last < length, and the count fits");
  // The range the answer gives, taken as the one asked for.
  if (range) {
    const bool own = IsTheRest(headers, range->first, range->complete);
    Require(own == isRest(range->first, range->complete), "range: its own range read the same");
  }
  if (from > 0) {
    const std::string asked = RangeFrom(from);
    Require(asked == "bytes=" + std::to_string(from) + "-", "range: asked as bytes=N-");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t end = input.find('\n');
  const std::string_view first = input.substr(0, end);
  size_t at = 0;
  const int64_t now =
      std::clamp<int64_t>(NextNumber(first, at).value_or(1797328800), 0, kLastSecond);
  const int64_t from = NextNumber(first, at).value_or(40000);
  const int64_t length = NextNumber(first, at).value_or(100000);

  HeaderList headers;
  while (end != std::string_view::npos) {
    const size_t start = end + 1;
    end = input.find('\n', start);
    headers.AddLine(input.substr(start, end == std::string_view::npos ? end : end - start));
  }
  CheckRetryAfter(headers, now);
  CheckResumeBasis(headers, from);
  CheckTheRest(headers, from, length);
  return 0;
}
