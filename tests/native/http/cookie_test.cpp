// Which cookies a server can set, and which come back on a request.
#include <gtest/gtest.h>

#include "platform/http/cookie_date.h"
#include "platform/http/cookie_store.h"

using platform::CookieStore;
using platform::ParseCookieDate;

namespace {

// The store is handed the time with each call, so the tests count from this fixed moment and do
// not depend on the real clock.
constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC

// Three spellings of one moment must give the same number, with the two-digit year 94 read as
// 1994. The refused rows each break one rule: 29 February in a year that is not a leap year, hour
// 24, a year too early, or no time of day.
TEST(CookieDate, ReadsTheFormsServersSend) {
  const struct {
    const char* text;
    int64_t expected;  // -1: not a date
  } cases[] = {
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"06 nov 2094 08:49:37", 3939871777},
      {"Wed, 29 Feb 2012 12:00:00 GMT", 1330516800},
      {"Tue, 29 Feb 2011 12:00:00 GMT", -1},
      {"Sun, 06 Nov 1994 24:00:00 GMT", -1},
      {"Sun, 06 Nov 1600 08:49:37 GMT", -1},
      {"Sun, 06 Nov 1994", -1},
      {"not a date", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseCookieDate(c.text);
    // An empty result becomes -1 and not 0, because 0 is a valid date here: the first row, the
    // start of 1970.
    EXPECT_EQ(parsed.value_or(-1), c.expected) << c.text;
  }
}

// One cookie line as a server sends it, with the host and path of the request it answered and the
// time it arrived. Host and path supply the defaults when the line has no Domain or Path.
struct Set {
  const char* cookie;
  const char* host;
  const char* path;
  int64_t at;
};

// The sets are taken in order, then a single request for host and path at the given time must
// yield header; an empty header means that no cookie applies.
struct StoreCase {
  const char* name;
  std::vector<Set> sets;
  const char* host;
  const char* path;
  // Apart from the time of each set, so a row can let time pass: a cookie set at kNow with
  // Max-Age=60 is still sent at kNow + 59 and is gone at kNow + 60.
  int64_t at;
  const char* header;
};

TEST(CookieStore, SendsWhatAppliesInOrder) {
  const StoreCase cases[] = {
      {"same host and path",
       {{"a=1", "files.example", "/molvenar/main.zip", kNow}},
       "files.example",
       "/molvenar/data.zip",
       kNow,
       "a=1"},
      {"default path excludes other folders",
       {{"a=1", "files.example", "/molvenar/main.zip", kNow}},
       "files.example",
       "/other/x",
       kNow,
       ""},
      {"path prefix needs a slash after it",
       {{"a=1; Path=/mol", "h", "/", kNow}},
       "h",
       "/molvenar/x",
       kNow,
       ""},
      {"path attribute", {{"a=1; Path=/", "h", "/deep/x", kNow}}, "h", "/else", kNow, "a=1"},
      {"longer path first, then older first",
       {{"short=1; Path=/", "h", "/", kNow},
        {"long=2; Path=/molvenar", "h", "/", kNow},
        {"short2=3; Path=/", "h", "/", kNow}},
       "h",
       "/molvenar/x",
       kNow,
       "long=2; short=1; short2=3"},
      {"host-only stays on its host",
       {{"a=1; Path=/", "files.example", "/", kNow}},
       "www.files.example",
       "/",
       kNow,
       ""},
      {"domain reaches subdomains",
       {{"a=1; Domain=.Files.Example; Path=/", "files.example", "/", kNow}},
       "www.files.example",
       "/",
       kNow,
       "a=1"},
      // Found by the client fuzz target: a bare CR went out in the request.
      {"control characters refused, tab kept",
       {{"a=b\rX-Injected: 1", "h", "/", kNow},
        {"c\x01=d", "h", "/", kNow},
        {"e=f\x7f", "h", "/", kNow},
        {"g=h\ti", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       "g=h\ti"},
      {"foreign domain refused",
       {{"a=1; Domain=other.example; Path=/", "files.example", "/", kNow}},
       "other.example",
       "/",
       kNow,
       ""},
      {"no domain suffix on an address",
       {{"a=1; Domain=0.0.1; Path=/", "127.0.0.1", "/", kNow}},
       "127.0.0.1",
       "/",
       kNow,
       ""},
      {"host compared without case",
       {{"a=1; Path=/", "Files.Example", "/", kNow}},
       "files.EXAMPLE",
       "/",
       kNow,
       "a=1"},
      {"replaced by name, domain and path",
       {{"a=1; Path=/", "h", "/", kNow},
        {"b=2; Path=/", "h", "/", kNow},
        {"a=3; Path=/", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       "a=3; b=2"},
      {"max-age expires", {{"a=1; Path=/; Max-Age=60", "h", "/", kNow}}, "h", "/", kNow + 60, ""},
      {"max-age still valid",
       {{"a=1; Path=/; Max-Age=60", "h", "/", kNow}},
       "h",
       "/",
       kNow + 59,
       "a=1"},
      {"max-age beats expires",
       {{"a=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=60", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       "a=1"},
      {"past expires deletes",
       {{"a=1; Path=/", "h", "/", kNow},
        {"a=2; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       ""},
      {"max-age zero deletes",
       {{"a=1; Path=/", "h", "/", kNow}, {"a=x; Path=/; max-age=0", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       ""},
      {"bad expires ignored",
       {{"a=1; Path=/; Expires=soon", "h", "/", kNow}},
       "h",
       "/",
       kNow + 999999,
       "a=1"},
      {"secure never over plain http",
       {{"a=1; Path=/; Secure", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       ""},
      {"no name or no equals ignored",
       {{"=1; Path=/", "h", "/", kNow}, {"flag; Path=/", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       ""},
      {"blanks trimmed, value kept whole",
       {{"  a = x=y \"q\" ; Path=/", "h", "/", kNow}},
       "h",
       "/",
       kNow,
       "a=x=y \"q\""},
  };
  for (const auto& c : cases) {
    // A new store for each row, because many rows use the same name and host and would otherwise
    // replace or add to each other's cookies.
    CookieStore store;
    for (const auto& s : c.sets) store.Take(s.cookie, s.host, s.path, s.at);
    EXPECT_EQ(store.HeaderFor(c.host, c.path, c.at), c.header) << c.name;
  }
}

// Each limit at its value keeps every cookie; one more drops the oldest
// (the count limits) or the newcomer (the size limit).
TEST(CookieStore, LimitsOfRfc6265) {
  // Number 7 gives the cookie "c7=v" and the host "h7", so a header shows which cookies are left.
  const auto cookie = [](int i) { return "c" + std::to_string(i) + "=v"; };
  const auto host = [](int i) { return "h" + std::to_string(i); };

  CookieStore all;
  // Each cookie has a host of its own, so only the limit on the whole store can be reached, not
  // the one for a single domain. All arrive at the same kNow, so the order of arrival decides
  // which is the oldest.
  for (int i = 0; i < 3000; ++i) all.Take(cookie(i), host(i), "/", kNow);
  EXPECT_EQ(all.HeaderFor(host(0), "/", kNow), "c0=v");
  // Cookie 3001 pushes out c0, although c0 was sent just before; c1 and the newcomer stay.
  all.Take(cookie(3000), host(3000), "/", kNow);
  EXPECT_EQ(all.HeaderFor(host(0), "/", kNow), "");
  EXPECT_EQ(all.HeaderFor(host(1), "/", kNow), "c1=v");
  EXPECT_EQ(all.HeaderFor(host(3000), "/", kNow), "c3000=v");

  CookieStore domain;
  // Older than the fifty that follow, yet still there at the end: the limit for one domain drops
  // only cookies of that domain.
  domain.Take("other=v", "elsewhere", "/", kNow);
  // Set from a subdomain but for files.example, while the one that goes over the limit comes from
  // files.example itself. They are counted together, so the cookie's domain matters and not the
  // host that sent it.
  for (int i = 0; i < 50; ++i)
    domain.Take(cookie(i) + "; Domain=files.example", "a.files.example", "/", kNow);
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += (i ? "; " : "") + cookie(i);
  EXPECT_EQ(domain.HeaderFor("files.example", "/", kNow), fifty);
  domain.Take(cookie(50) + "; Domain=files.example", "files.example", "/", kNow);
  // The first six characters are "c0=v; ", so the expected header is the old one without its
  // oldest cookie and with c50 at the end.
  EXPECT_EQ(domain.HeaderFor("files.example", "/", kNow), fifty.substr(6) + "; c50=v");
  EXPECT_EQ(domain.HeaderFor("elsewhere", "/", kNow), "other=v");

  CookieStore size;
  const std::string attributes = "; Path=/";
  // The limit covers the whole line with its attributes: 2 for "a=", 4086 for the value and 8 for
  // "; Path=/" make 4096. The header sent back has no attributes and is therefore 4088 long.
  const std::string atLimit = "a=" + std::string(4096 - 2 - attributes.size(), 'x') + attributes;
  size.Take(atLimit, "h", "/", kNow);
  EXPECT_EQ(size.HeaderFor("h", "/", kNow).size(), 4096 - attributes.size());
  // One character more, 4097 in all, under the new name "ba"; if it were stored, the header would
  // grow.
  size.Take("b" + atLimit, "h", "/", kNow);
  // The part after the first character still begins with "=", so this is "a==xxx…" with 4097
  // characters. The stored cookie must survive the refusal, and the unchanged length below shows
  // that it does.
  size.Take("a=" + atLimit.substr(1), "h", "/", kNow);  // would replace a, but is too large
  EXPECT_EQ(size.HeaderFor("h", "/", kNow).size(), 4096 - attributes.size());
}

}  // namespace
