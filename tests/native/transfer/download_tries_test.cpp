// Which failures are tried again, how long the waits between tries are,
// and which answers let a later try ask for the rest only.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/http/http_message.h"
#include "transfer/download_tries.h"

using platform::HeaderList;

using transfer::IsRetriedStatus;
using transfer::IsTheRest;
using transfer::kDownloadTries;
using transfer::RangeFrom;
using transfer::ReadRetryAfter;
using transfer::ResumeBasis;
using transfer::ResumeBasisOf;
using transfer::RetryAfter;
using transfer::ScheduledWaitMs;
using transfer::WaitBetweenTries;
using transfer::WaitClock;

namespace {

TEST(DownloadTries, WaitsDoubleFromOneSecond) {
  EXPECT_EQ(kDownloadTries, 5);
  std::vector<int> waits;
  // Counting starts at 2 because the argument is the number of the coming try, and the first one
  // has no wait before it. Five tries thus have four waits: try 2 waits 1000 ms, try 5 waits 8000.
  for (int next = 2; next <= kDownloadTries; ++next) waits.push_back(ScheduledWaitMs(next));
  EXPECT_EQ(waits, (std::vector<int>{1000, 2000, 4000, 8000}));
}

TEST(DownloadTries, RetriedStatuses) {
  for (int code : {408, 429, 500, 502, 503, 504}) EXPECT_TRUE(IsRetriedStatus(code)) << code;
  // 501 and 505 are here on purpose: the rule is a list of codes, not the whole 5xx range. 416 and
  // the other 4xx codes are final too, apart from 408 and 429 above, and so is -1, which is no
  // HTTP status.
  for (int code : {-1, 200, 204, 206, 301, 304, 400, 401, 403, 404, 407, 416, 501, 505})
    EXPECT_FALSE(IsRetriedStatus(code)) << code;
}

TEST(DownloadTries, RetryAfter) {
  const int64_t now = 1797328800;  // Tue, 15 Dec 2026 10:00:00 GMT
  // The limit is 30 seconds, itself included: 30 gives 30000 ms and 31 gives kTooLong. The wait is
  // 0 for every kind but kWait. The value of twenty nines does not fit in 64 bits and must still
  // come out as too long, not wrap round to a short wait. A date already past gives a wait of 0,
  // never a negative one. With "Date" at 09:00:00 and a retry at 10:00:05 the wait would be 3605
  // seconds, so too long, though it is only 5 seconds after now.
  const struct {
    std::vector<const char*> lines;
    RetryAfter::Kind kind;
    int waitMs;
  } cases[] = {
      {{}, RetryAfter::kAbsent, 0},
      {{"Retry-After: 1"}, RetryAfter::kWait, 1000},
      {{"Retry-After:  30 "}, RetryAfter::kWait, 30000},
      {{"Retry-After: 0"}, RetryAfter::kWait, 0},
      {{"Retry-After: 31"}, RetryAfter::kTooLong, 0},
      {{"Retry-After: 99999999999999999999"}, RetryAfter::kTooLong, 0},
      // Leading zeros count for nothing, however many there are.
      {{"Retry-After: 0000000005"}, RetryAfter::kWait, 5000},
      {{"Retry-After: 000000000000"}, RetryAfter::kWait, 0},
      {{"Retry-After: 00000000000000000000030"}, RetryAfter::kWait, 30000},
      {{"Retry-After: 00000000000000000000031"}, RetryAfter::kTooLong, 0},
      {{"Retry-After: -5"}, RetryAfter::kAbsent, 0},
      {{"Retry-After: soon"}, RetryAfter::kAbsent, 0},
      // Dates count from the answer's own "Date", else from now.
      {{"Retry-After: Tue, 15 Dec 2026 10:00:20 GMT"}, RetryAfter::kWait, 20000},
      {{"Retry-After: Tue, 15 Dec 2026 10:00:31 GMT"}, RetryAfter::kTooLong, 0},
      {{"Retry-After: Tue, 15 Dec 2026 09:59:00 GMT"}, RetryAfter::kWait, 0},
      {{"Date: Tue, 15 Dec 2026 11:00:00 GMT", "Retry-After: Tue, 15 Dec 2026 11:00:05 GMT"},
       RetryAfter::kWait,
       5000},
      {{"Date: Tue, 15 Dec 2026 09:00:00 GMT", "Retry-After: Tue, 15 Dec 2026 10:00:05 GMT"},
       RetryAfter::kTooLong,
       0},
      {{"Retry-After: Tuesday, 15-Dec-26 10:00:10 GMT"}, RetryAfter::kWait, 10000},
      {{"Retry-After: Tue Dec 15 10:00:10 2026"}, RetryAfter::kWait, 10000},
  };
  for (const auto& c : cases) {
    HeaderList headers;
    for (const char* line : c.lines) headers.AddLine(line);
    const RetryAfter r = ReadRetryAfter(headers, now);
    // The last line is the Retry-After one, also in the cases that send a "Date" before it.
    const std::string trace = c.lines.empty() ? "none" : c.lines.back();
    EXPECT_EQ(r.kind, c.kind) << trace;
    EXPECT_EQ(r.waitMs, c.waitMs) << trace;
  }
}

TEST(DownloadTries, ResumeBasis) {
  // A strong ETag is preferred over Last-Modified; a weak one, marked W/, is passed over, so
  // Last-Modified is used or, without it, nothing. The largest length accepted is 2147483647, the
  // top of a signed 32-bit number, and one more makes the answer not resumable. Any
  // Transfer-Encoding rules resuming out, even beside a Content-Length.
  const struct {
    std::vector<const char*> lines;
    bool resumable;
    int64_t length;
    const char* validator;
  } cases[] = {
      {{"Content-Length: 100", "ETag: \"v1\""}, true, 100, "\"v1\""},
      {{"Content-Length: 100", "ETag: \"v1\"", "Last-Modified: Tue, 15 Dec 2026 10:00:00 GMT"},
       true,
       100,
       "\"v1\""},
      {{"Content-Length: 100", "ETag: W/\"v1\"", "Last-Modified: Tue, 15 Dec 2026 10:00:00 GMT"},
       true,
       100,
       "Tue, 15 Dec 2026 10:00:00 GMT"},
      {{"Content-Length: 2147483647", "Last-Modified: Tue, 15 Dec 2026 10:00:00 GMT"},
       true,
       2147483647,
       "Tue, 15 Dec 2026 10:00:00 GMT"},
      // Nothing to make sure the rest belongs to the same file.
      {{"Content-Length: 100"}, false, 0, ""},
      {{"Content-Length: 100", "ETag: W/\"v1\""}, false, 0, ""},
      {{"Content-Length: 100", "ETag: v1"}, false, 0, ""},
      {{"Content-Length: 100", "Last-Modified: yesterday"}, false, 0, ""},
      // No whole length to ask the rest of.
      {{"ETag: \"v1\""}, false, 0, ""},
      {{"Content-Length: 0", "ETag: \"v1\""}, false, 0, ""},
      {{"Content-Length: +100", "ETag: \"v1\""}, false, 0, ""},
      {{"Content-Length: 2147483648", "ETag: \"v1\""}, false, 0, ""},
      {{"Transfer-Encoding: chunked", "ETag: \"v1\""}, false, 0, ""},
      {{"Content-Length: 100", "Transfer-Encoding: chunked", "ETag: \"v1\""}, false, 0, ""},
  };
  for (const auto& c : cases) {
    HeaderList headers;
    for (const char* line : c.lines) headers.AddLine(line);
    const auto basis = ResumeBasisOf(headers);
    const std::string trace = c.lines.back();
    // Stops the test on a mismatch; past it, an empty basis is an expected one, and the next line
    // skips the comparisons that would dereference it.
    ASSERT_EQ(basis.has_value(), c.resumable) << trace;
    if (!basis) continue;
    EXPECT_EQ(basis->length, c.length) << trace;
    EXPECT_EQ(basis->validator, c.validator) << trace;
  }
}

TEST(DownloadTries, TheRestIsCheckedStrictly) {
  // The offset equals the number of bytes already held, since byte positions count from 0, and the
  // open end asks for all that follows.
  EXPECT_EQ(RangeFrom(40000), "bytes=40000-");
  // Both ends of a range are included, so 40000-99999 is 60000 bytes, and that must match
  // Content-Length and end at the last byte of 100000. The range from 39999 agrees with its own
  // length of 60001 but begins a byte early: appended, it would repeat one byte. A null pointer
  // leaves that header out.
  const struct {
    const char* range;
    const char* length;
    bool rest;
  } cases[] = {
      {"bytes 40000-99999/100000", "60000", true},   {" bytes 40000-99999/100000 ", "60000", true},
      {"bytes 39999-99999/100000", "60001", false},  {"bytes 40000-99998/100000", "59999", false},
      {"bytes 40000-99999/*", "60000", false},       {"bytes 40000-99999/100001", "60000", false},
      {"bytes 40000-99999/100000", "59999", false},  {"bytes 40000-99999/100000", nullptr, false},
      {"bytes 040000-99999/100000", "60000", false}, {"Bytes 40000-99999/100000", "60000", false},
      {"bytes=40000-99999/100000", "60000", false},  {nullptr, "60000", false},
  };
  for (const auto& c : cases) {
    HeaderList headers;
    // No blank after the colon here, so that the table decides on blanks: one accepted case has
    // them on both sides.
    if (c.range) headers.AddLine(std::string("Content-Range:") + c.range);
    if (c.length) headers.AddLine(std::string("Content-Length: ") + c.length);
    EXPECT_EQ(IsTheRest(headers, 40000, 100000), c.rest) << (c.range ? c.range : "none");
  }
}

// A clock that only moves when slept on.
struct FakeClock {
  // Starts at a value other than 0, so that code taking the clock's reading for the time elapsed
  // would give itself away.
  int64_t now = 5000;
  std::vector<int> sleeps;
  // Both functions hold a pointer to this object, so it must outlive the WaitClock and stay where
  // it is.
  WaitClock Clock() {
    return {[this] { return now; },
            [this](int ms) {
              sleeps.push_back(ms);
              // Time moves by exactly what was slept. Without this step a wait that goes by the
              // clock would never see its end.
              now += ms;
            }};
  }
};

TEST(DownloadTries, WaitPassesMessagesInSlices) {
  FakeClock clock;
  int passes = 0;
  EXPECT_TRUE(WaitBetweenTries(
      250, clock.Clock(), [&] { ++passes; }, nullptr));
  // 250 ms is cut into slices of at most 100, the last one holding what is left, and messages are
  // passed once for each slice.
  EXPECT_EQ(clock.sleeps, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(clock.now, 5250);

  // The whole schedule of one archive, slice by slice.
  FakeClock schedule;
  for (int next = 2; next <= kDownloadTries; ++next)
    EXPECT_TRUE(WaitBetweenTries(ScheduledWaitMs(next), schedule.Clock(), nullptr, nullptr));
  // 1000 + 2000 + 4000 + 8000 ms, which makes 150 slices of 100. The two null callbacks show that
  // both may be left out.
  EXPECT_EQ(schedule.now - 5000, 15000);
  EXPECT_EQ(schedule.sleeps.size(), 150u);
  for (int ms : schedule.sleeps) EXPECT_LE(ms, 100);
}

TEST(DownloadTries, WaitEndsOnceGivenUp) {
  FakeClock clock;
  int passes = 0;
  // False means given up. The fourth pass makes the condition true, so four slices of 100 ms are
  // slept, 5000 becomes 5400, and the other 7600 ms are dropped.
  EXPECT_FALSE(WaitBetweenTries(
      8000, clock.Clock(), [&] { ++passes; }, [&] { return passes == 4; }));
  EXPECT_EQ(clock.now, 5400);
  // Given up before the wait: none at all.
  FakeClock before;
  // The condition is asked before the first slice, not only between slices.
  EXPECT_FALSE(WaitBetweenTries(1000, before.Clock(), nullptr, [] { return true; }));
  EXPECT_TRUE(before.sleeps.empty());
  // A wait of nothing sleeps not at all.
  FakeClock zero;
  EXPECT_TRUE(WaitBetweenTries(0, zero.Clock(), nullptr, nullptr));
  EXPECT_TRUE(zero.sleeps.empty());
}

}  // namespace

// The one redirect a download follows: http to https, same host name and
// path, any port, for 301, 302, 307 and 308 only.
TEST(DownloadTries, MoveToHttpsTable) {
  const std::string from = "http://files.example/molvenar/main.zip";
  // The host is compared without regard to case and the port is ignored, but path and query must
  // match exactly: "?x" alone is enough to refuse. A relative Location is refused as well, even
  // though its path is the same.
  const struct {
    int code;
    const char* location;
    bool followed;
  } rows[] = {
      {301, "https://files.example/molvenar/main.zip", true},
      {302, "https://FILES.example/molvenar/main.zip", true},
      {307, "https://files.example:8443/molvenar/main.zip", true},
      {308, "HTTPS://files.example/molvenar/main.zip", true},
      {303, "https://files.example/molvenar/main.zip", false},
      {300, "https://files.example/molvenar/main.zip", false},
      {301, "https://other.example/molvenar/main.zip", false},
      {301, "https://files.example/elders/main.zip", false},
      {301, "https://files.example/molvenar/main.zip?x", false},
      {301, "http://files.example:8080/molvenar/main.zip", false},
      {301, "/molvenar/main.zip", false},
      {301, "", false},
  };
  for (const auto& row : rows) {
    HeaderList headers;
    headers.AddLine(std::string("Location: ") + row.location);
    const std::optional<std::string> to = transfer::MoveToHttps(from, row.code, headers);
    EXPECT_EQ(to.has_value(), row.followed) << row.code << " " << row.location;
    // The address comes back just as the server wrote it, with its capitals and port.
    if (to) EXPECT_EQ(*to, row.location);
  }
  // Code, host and path would all be accepted, so the https start address is the only reason left
  // for refusing.
  HeaderList headers;
  headers.AddLine("Location: https://files.example/molvenar/main.zip");
  // Once on https, nothing more is followed.
  EXPECT_FALSE(transfer::MoveToHttps("https://files.example/molvenar/main.zip", 301, headers));
}
