/*
 * Keeps cookies in one flat vector: Take parses a Set-Cookie value, checks its domain against the
 * answering host, replaces the copy of the same name, domain and path, and drops the oldest where
 * a limit is reached. HeaderFor filters the same vector by host, path and expiry and joins what is
 * left. Both lower-case the host first, because stored domains are lower-case and DomainMatches
 * compares exact bytes.
 */
#include "platform/http/cookie_store.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/http/cookie_date.h"
#include "platform/http/http_message.h"

namespace platform {

namespace {

// RFC 6265 asks for room for at least these; beyond them the oldest go and
// larger cookies are ignored, so a server cannot make the store or the
// "Cookie" header grow without end.
constexpr size_t kMaxCookies = 3000;
constexpr size_t kMaxCookiesPerDomain = 50;
constexpr size_t kMaxCookieBytes = 4096;  // name, value and attributes

// The cast matters: where char is signed, bytes from 0x80 up, as in UTF-8 text, would be negative
// and count as below 0x20.
bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && c != '\t') || b == 0x7F;
  });
}

bool IsIpAddress(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return !IsIpAddress(host) && host.size() > domain.size() &&
         host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

std::string_view PathOnly(std::string_view requestPath) {
  return requestPath.substr(0, requestPath.find('?'));
}

// The query is cut off first, so a slash inside it does not count: "/a/b?x=/c" gives "/a". With
// the only slash at the front, as in "/a", the result is "/".
std::string DefaultPath(std::string_view requestPath) {
  const std::string_view path = PathOnly(requestPath);
  const size_t last = path.rfind('/');
  if (path.empty() || path[0] != '/' || last == 0) return "/";
  return std::string(path.substr(0, last));
}

// A stored path of "/a" fits "/a" and "/a/b" but not "/ab". It must not be empty, as back() is
// called on it; Take ensures that through DefaultPath. The size test comes first so that the index
// after it stays inside the path.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  const std::string_view path = PathOnly(requestPath);
  if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return path.size() == cookiePath.size() || cookiePath.back() == '/' ||
         path[cookiePath.size()] == '/';
}

struct Attributes {
  std::optional<int64_t> maxAge, expires;
  std::string domain, path;
  bool secure = false;
};

// Max-Age: an optional "-" and digits; zero or less means "already expired".
std::optional<int64_t> ParseMaxAge(std::string_view value) {
  const bool negative = !value.empty() && value[0] == '-';
  const std::string_view digits = negative ? value.substr(1) : value;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int64_t seconds = 0;
  // Capping after every digit keeps the product within 64 bits however many digits come:
  // "99999999999" ends as 2147483647.
  for (char c : digits) seconds = std::min<int64_t>(seconds * 10 + (c - '0'), INT32_MAX);
  return negative ? -seconds : seconds;
}

// A repeated attribute overrides the earlier one, except that an unreadable Expires or Max-Age, or
// an empty Domain, leaves it standing.
Attributes ParseAttributes(std::string_view rest) {
  Attributes a;
  while (!rest.empty()) {
    const size_t semicolon = rest.find(';');
    const std::string_view av = rest.substr(0, semicolon);
    // Without the npos test, npos + 1 would wrap to 0 and the loop would read the same text for
    // ever.
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    const size_t eq = av.find('=');
    const std::string name = Lower(Trim(av.substr(0, eq)));
    const std::string_view value = eq == std::string_view::npos ? "" : Trim(av.substr(eq + 1));
    if (name == "expires") {
      if (auto when = ParseCookieDate(value)) a.expires = when;
    } else if (name == "max-age") {
      if (auto seconds = ParseMaxAge(value)) a.maxAge = seconds;
    } else if (name == "domain") {
      if (!value.empty()) a.domain = Lower(value[0] == '.' ? value.substr(1) : value);
    } else if (name == "path") {
      a.path = value.empty() || value[0] != '/' ? "" : std::string(value);
    } else if (name == "secure") {
      a.secure = true;
    }
  }
  return a;
}

}  // namespace

void CookieStore::Take(std::string_view setCookie, const std::string& requestHost,
                       const std::string& requestPath, int64_t now) {
  if (setCookie.size() > kMaxCookieBytes) return;
  const size_t semicolon = setCookie.find(';');
  const std::string_view pair = setCookie.substr(0, semicolon);
  // Only the first "=" splits: "a=b=c" is name "a" with value "b=c".
  const size_t eq = pair.find('=');
  if (eq == std::string_view::npos) return;
  Cookie cookie;
  cookie.name = std::string(Trim(pair.substr(0, eq)));
  cookie.value = std::string(Trim(pair.substr(eq + 1)));
  // A control character would reach the request's "Cookie" line as it is,
  // where a CR could end that line early; such cookies are ignored.
  if (cookie.name.empty() || HasControl(cookie.name) || HasControl(cookie.value)) return;
  const Attributes a = ParseAttributes(
      semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon + 1));

  const std::string host = Lower(requestHost);
  // Max-Age wins over Expires; with neither, kSession outlasts any real time. INT64_MIN makes a
  // Max-Age of zero or less count as expired whatever the clock says.
  cookie.expiry =
      a.maxAge ? (*a.maxAge <= 0 ? INT64_MIN : now + *a.maxAge) : a.expires.value_or(kSession);
  if (!a.domain.empty() && !DomainMatches(host, a.domain)) return;
  cookie.hostOnly = a.domain.empty();
  cookie.domain = cookie.hostOnly ? host : a.domain;
  cookie.path = a.path.empty() ? DefaultPath(requestPath) : a.path;
  cookie.secure = a.secure;
  cookie.created = ++counter_;

  const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  if (same != cookies_.end()) {
    // An updated cookie keeps its age, which decides both eviction and sending order. Erasing the
    // old copy before the limits are checked means that a replacement at the limit pushes out no
    // other cookie.
    cookie.created = same->created;
    cookies_.erase(same);
  }
  // A cookie that arrives expired only removes its older copy.
  if (cookie.expiry <= now) return;
  const auto sameDomain = [&](const Cookie& c) { return c.domain == cookie.domain; };
  if (static_cast<size_t>(std::count_if(cookies_.begin(), cookies_.end(), sameDomain)) >=
      kMaxCookiesPerDomain)
    EraseOldest(sameDomain);
  if (cookies_.size() >= kMaxCookies) EraseOldest([](const Cookie&) { return true; });
  cookies_.push_back(std::move(cookie));
}

// Finds the lowest created number among the cookies that `which` accepts; does nothing when it
// accepts none.
template <typename Which>
void CookieStore::EraseOldest(Which which) {
  auto oldest = cookies_.end();
  for (auto it = cookies_.begin(); it != cookies_.end(); ++it)
    if (which(*it) && (oldest == cookies_.end() || it->created < oldest->created)) oldest = it;
  if (oldest != cookies_.end()) cookies_.erase(oldest);
}

std::string CookieStore::HeaderFor(const std::string& requestHost, const std::string& requestPath,
                                   int64_t now) const {
  const std::string host = Lower(requestHost);
  std::vector<const Cookie*> sending;
  for (const Cookie& c : cookies_) {
    const bool domainOk = c.hostOnly ? host == c.domain : DomainMatches(host, c.domain);
    // Plain HTTP never carries a cookie meant for secure connections only.
    if (domainOk && PathMatches(requestPath, c.path) && !c.secure && c.expiry > now)
      sending.push_back(&c);
  }
  // Longer paths go first, so "/a/b" comes before "/a"; equal lengths go by age, older first.
  std::stable_sort(sending.begin(), sending.end(), [](const Cookie* x, const Cookie* y) {
    if (x->path.size() != y->path.size()) return x->path.size() > y->path.size();
    return x->created < y->created;
  });
  std::string header;
  for (const Cookie* c : sending) {
    if (!header.empty()) header += "; ";
    header += c->name + "=" + c->value;
  }
  return header;
}

}  // namespace platform
