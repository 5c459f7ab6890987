#pragma once
// The cookies that answers set, held in memory for the run and sent back
// where they apply, by the user-agent rules of RFC 6265.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CookieStore {
 public:
  // Takes one Set-Cookie value received from `host` for `requestPath`.
  void Take(std::string_view setCookie, const std::string& host, const std::string& requestPath,
            int64_t now);

  // The "Cookie" header value for a request, or empty when no cookie applies.
  std::string HeaderFor(const std::string& host, const std::string& requestPath, int64_t now) const;

 private:
  struct Cookie {
    std::string name, value, domain, path;
    int64_t expiry;  // seconds since 1970; kSession for a cookie of the run
    bool hostOnly, secure;
    uint64_t created;
  };
  static constexpr int64_t kSession = INT64_MAX;

  template <typename Which>
  void EraseOldest(Which which);

  std::vector<Cookie> cookies_;
  uint64_t counter_ = 0;
};

}  // namespace platform
