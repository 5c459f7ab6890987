/*
 * Turns an address into the bytes of a request, and an answer's lines into a decision about its
 * body. ParseUrl fills a Url whose port is set even when the address names none; the head builders
 * derive target and "Host" from it, leaving out a default port except for CONNECT. On the way
 * back, header lines gather in a HeaderList and the status line yields a code, and Judge weighs
 * both once the caller has put them into an AnswerHead. No state is kept between calls.
 */
#include "platform/http/http_message.h"

#include <cctype>
#include <limits>

#include "platform/base/error.h"

namespace platform {

namespace {

constexpr char kScheme[] = "http://";
constexpr char kSecureScheme[] = "https://";

bool StartsWithScheme(const std::string& text, std::string_view scheme) {
  if (text.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
  return true;
}

int DefaultPort(const Url& url) { return url.secure ? 443 : 80; }

// Digits only, 0..65535; -1 otherwise.
int ParsePort(const std::string& digits) {
  // Five digits at most keep the number below 100000, so the int cannot overflow. "65536" passes
  // here and fails the last check; "000080" fails here.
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
  Url url;
  url.secure = StartsWithScheme(text, kSecureScheme);
  if (!url.secure && !StartsWithScheme(text, kScheme)) throw invalid;
  url.port = DefaultPort(url);
  const size_t schemeLength = std::string_view(url.secure ? kSecureScheme : kScheme).size();
  const size_t slash = text.find('/', schemeLength);
  // Without a slash the count is npos less the scheme's length, still more than what is left, so
  // substr stops at the end of the text and the path keeps its default "/".
  const std::string authority = text.substr(schemeLength, slash - schemeLength);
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
  return url.port == DefaultPort(url) ? url.host : url.host + ":" + std::to_string(url.port);
}

std::string AbsoluteForm(const Url& url) {
  return (url.secure ? kSecureScheme : kScheme) + HostAndPort(url) + url.path;
}

std::string BuildConnectHead(const Url& url, const std::string& userAgent) {
  const std::string authority = url.host + ":" + std::to_string(url.port);
  return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\nUser-Agent: " +
         userAgent + "\r\n\r\n";
}

std::string BuildRequestHead(const Url& url, bool viaProxy, const RequestFields& fields) {
  std::string head = "GET " + (viaProxy ? AbsoluteForm(url) : url.path) + " HTTP/1.1\r\n";
  head += "Host: " + HostAndPort(url) + "\r\n";
  head += "Accept: " + fields.accept + "\r\n";
  // Asks for the body without compression, so the bytes received and the offsets in "Range" count
  // the file itself.
  head += "Accept-Encoding: identity\r\n";
  head += "User-Agent: " + fields.userAgent + "\r\n";
  if (!fields.cookie.empty()) head += "Cookie: " + fields.cookie + "\r\n";
  if (!fields.range.empty()) head += "Range: " + fields.range + "\r\n";
  if (!fields.ifRange.empty()) head += "If-Range: " + fields.ifRange + "\r\n";
  head += "\r\n";
  return head;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void HeaderList::AddLine(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  fields_.emplace_back(std::string(Trim(line.substr(0, colon))),
                       std::string(Trim(line.substr(colon + 1))));
}

// The pointer leads into the list itself, so a later AddLine, which may move the fields, can leave
// it dangling.
const std::string* HeaderList::Find(std::string_view name) const {
  for (const auto& [fieldName, value] : fields_)
    if (EqualsIgnoringCase(fieldName, name)) return &value;
  return nullptr;
}

std::vector<std::string> HeaderList::FindAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [fieldName, value] : fields_)
    if (EqualsIgnoringCase(fieldName, name)) values.push_back(value);
  return values;
}

int StatusCodeOf(std::string_view statusLine) {
  size_t at = statusLine.find(' ');
  if (at == std::string_view::npos) return -1;
  while (at < statusLine.size() && statusLine[at] == ' ') ++at;
  const size_t end = statusLine.find(' ', at);
  const std::string_view digits =
      statusLine.substr(at, end == std::string_view::npos ? end : end - at);
  // Empty when only blanks follow the first one; without this test the loop would not run and the
  // code would come out as 0.
  if (digits.empty()) return -1;
  long long code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
    if (code > std::numeric_limits<int>::max()) return -1;
  }
  return static_cast<int>(code);
}

Verdict Judge(const AnswerHead& head) {
  const int code = head.code;
  const std::string* location = head.headers.Find("Location");
  // Redirects are never followed: there is nothing the wizard could check
  // about the place they lead to.
  if ((code >= 300 && code <= 399 && code != 304) || (location && !location->empty()))
    return Verdict::kReject;
  // 204 lies within 200..299, so it has to be tested first. A 201 or 204 with a non-empty
  // "Location" has already been rejected above.
  if (code == 204) return Verdict::kNoBody;
  if (code >= 200 && code <= 299) return Verdict::kStoreBody;
  return Verdict::kReject;
}

}  // namespace platform
