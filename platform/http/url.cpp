/*
 * Splits a plain http address into host, port and path, and joins those parts again for a request.
 * ParseUrl cuts at the first slash after the scheme, then cuts the part before it at its first
 * colon. HostAndPort and AbsoluteForm build on its result and leave port 80 out.
 */
#include "platform/http/url.h"

#include <cctype>

#include "platform/base/error.h"

namespace {

constexpr char kScheme[] = "http://";
constexpr size_t kSchemeLength = sizeof(kScheme) - 1;

bool StartsWithScheme(const std::string& text) {
  if (text.size() < kSchemeLength) return false;
  for (size_t i = 0; i < kSchemeLength; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  return true;
}

// Digits only, 0..65535; -1 otherwise.
int ParsePort(const std::string& digits) {
  // The five-digit limit keeps the sum within an int: 99999 still fits and fails the range check
  // below.
  if (digits.empty() || digits.size() > 5) return -1;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : -1;
}

}  // namespace

Url ParseUrl(const std::string& text) {
  const SetupError invalid("Invalid URL: " + text);
  if (!StartsWithScheme(text)) throw invalid;
  const size_t slash = text.find('/', kSchemeLength);
  // Without a slash the count is npos less 7, still beyond the text, so substr takes all that
  // remains.
  const std::string authority = text.substr(kSchemeLength, slash - kSchemeLength);
  Url url;
  if (slash != std::string::npos) url.path = text.substr(slash);
  const size_t colon = authority.find(':');
  url.host = authority.substr(0, colon);
  if (colon != std::string::npos) {
    url.port = ParsePort(authority.substr(colon + 1));
    if (url.port < 0) throw invalid;
  }
  if (url.host.empty()) throw invalid;
  return url;
}

std::string HostAndPort(const Url& url) {
  return url.port == 80 ? url.host : url.host + ":" + std::to_string(url.port);
}

std::string AbsoluteForm(const Url& url) {
  return kScheme + HostAndPort(url) + url.path;
}
