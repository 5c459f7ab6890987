/*
 * Judges the head of an answer for the download loop: whether to try again, how long to pause
 * first, whether the bytes on disk can be continued and whether a redirect is followed. A 200
 * answer yields a ResumeBasis, whose length and validator shape the next request; IsTheRest then
 * holds the 206 answer against that same length. The pause comes from ReadRetryAfter or else
 * ScheduledWaitMs, and WaitBetweenTries sits it out. Nothing is kept here between calls, so the
 * caller carries the basis, the address and the try number.
 */
#include "transfer/download_tries.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/base/error.h"
#include "platform/http/cookie_date.h"
#include "platform/http/tcp_connection.h"
#include "platform/http/transfer_pace.h"

using platform::HeaderList;
using platform::Lower;
using platform::ParseUrl;
using platform::Url;
using platform::kWaitSliceMs;
using platform::ParseCookieDate;
using platform::TransferPace;
using platform::Trim;

namespace transfer {

namespace {

// Plain decimal digits, 1 to 10 of them, up to the 32-bit limit that the
// body reader applies to a "Content-Length".
std::optional<int64_t> Decimal(std::string_view text) {
  // Ten digits stay below 10^10, so n cannot overflow before the 32-bit limit is checked.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return n;
}

// A missing field and a blank one both come back empty. The result is a view, so the headers must
// outlive it.
std::string_view Field(const HeaderList& headers, std::string_view name) {
  const std::string* value = headers.Find(name);
  return value ? Trim(*value) : std::string_view();
}

// The value goes back on the wire in our request: only visible characters
// and blanks, as header values are made of.
bool IsPlainText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparison.
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || (u >= 0x21 && u != 0x7F);
  });
}

// A strong entity tag: a quoted string without "W/" in front.
bool IsStrongTag(std::string_view tag) {
  // The length check keeps a lone quote from passing as both ends.
  if (tag.size() < 2 || tag.front() != '"' || tag.back() != '"') return false;
  const std::string_view inner = tag.substr(1, tag.size() - 2);
  return std::all_of(inner.begin(), inner.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x21 && u != '"' && u != 0x7F;
  });
}

bool IsChunked(std::string_view coding) {
  std::string lower(coding);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return lower.find("chunked") != std::string::npos;
}

}  // namespace

// Try 2 shifts by 0 for 1000 ms, try 5 by 3 for 8000 ms; the clamp keeps the shift in range for
// any other number.
int ScheduledWaitMs(int next) { return 1000 << std::clamp(next - 2, 0, kDownloadTries - 2); }

bool IsRetriedStatus(int code) {
  switch (code) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
      return true;
    default:
      return false;
  }
}

RetryAfter ReadRetryAfter(const HeaderList& headers, int64_t nowSeconds) {
  const std::string_view value = Field(headers, "Retry-After");
  if (value.empty()) return {};
  int64_t seconds = 0;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Leading zeros say nothing; beyond nine digits after them it is far
    // too long in any case.
    const std::string_view digits =
        value.substr(std::min(value.find_first_not_of('0'), value.size() - 1));
    // At most nine digits get past this, so Decimal below always has a value to dereference. A
    // value of only zeros was cut to its last "0".
    if (digits.size() > 9) return {RetryAfter::kTooLong, 0};
    seconds = *Decimal(digits);
  } else {
    const std::optional<int64_t> at = ParseCookieDate(value);
    if (!at) return {};
    const std::optional<int64_t> serverNow = ParseCookieDate(Field(headers, "Date"));
    // A date already past gives a wait of 0, not the scheduled one. A date 20 seconds after the
    // answer's own gives 20000 ms.
    seconds = std::max<int64_t>(0, *at - (serverNow ? *serverNow : nowSeconds));
  }
  if (seconds > kLongestRetryAfterSeconds) return {RetryAfter::kTooLong, 0};
  return {RetryAfter::kWait, static_cast<int>(seconds * 1000)};
}

std::optional<ResumeBasis> ResumeBasisOf(const HeaderList& headers) {
  const std::optional<int64_t> length = Decimal(Field(headers, "Content-Length"));
  // An empty body leaves nothing to continue, and a chunked one is not measured by its
  // "Content-Length".
  if (!length || *length == 0 || IsChunked(Field(headers, "Transfer-Encoding")))
    return std::nullopt;
  const std::string_view tag = Field(headers, "ETag");
  if (IsStrongTag(tag)) return ResumeBasis{*length, std::string(tag)};
  const std::string_view modified = Field(headers, "Last-Modified");
  if (!modified.empty() && IsPlainText(modified) && ParseCookieDate(modified))
    return ResumeBasis{*length, std::string(modified)};
  return std::nullopt;
}

std::string RangeFrom(int64_t from) { return "bytes=" + std::to_string(from) + "-"; }

bool IsTheRest(const HeaderList& headers, int64_t from, int64_t length) {
  if (from <= 0 || from >= length) return false;
  // From 100 of 250 the answer must say "bytes 100-249/250" with a length of 150.
  const std::string range = "bytes " + std::to_string(from) + "-" + std::to_string(length - 1) +
                            "/" + std::to_string(length);
  return Field(headers, "Content-Range") == range &&
         Field(headers, "Content-Length") == std::to_string(length - from);
}

std::optional<std::string> MoveToHttps(const std::string& url, int code,
                                       const HeaderList& headers) {
  if (code != 301 && code != 302 && code != 307 && code != 308) return std::nullopt;
  const std::string location(Field(headers, "Location"));
  try {
    // An address that does not parse counts as no move, so the caller still reports the HTTP
    // answer itself.
    const Url from = ParseUrl(url);
    const Url to = ParseUrl(location);
    if (from.secure || !to.secure || Lower(from.host) != Lower(to.host) || from.path != to.path)
      return std::nullopt;
  } catch (const platform::SetupError&) {
    return std::nullopt;
  }
  return location;
}

WaitClock WaitClock::Steady() {
  return {TransferPace::SteadyMilliseconds,
          [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

bool WaitBetweenTries(int ms, const WaitClock& clock, const std::function<void()>& pass,
                      const std::function<bool()>& abandoned) {
  // The end is fixed once, so long sleeps and time spent in pass do not add up.
  const int64_t end = clock.now() + ms;
  for (;;) {
    if (abandoned && abandoned()) return false;
    const int64_t left = end - clock.now();
    if (left <= 0) return true;
    clock.sleep(static_cast<int>(std::min<int64_t>(left, kWaitSliceMs)));
    if (pass) pass();
  }
}

}  // namespace transfer
