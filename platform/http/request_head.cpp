/*
 * Puts together a GET request head in one string: viaProxy picks the form of the target, empty
 * optional fields leave no header behind, and a blank line ends the head.
 */
#include "platform/http/request_head.h"

std::string BuildRequestHead(const Url& url, bool viaProxy, const RequestFields& fields) {
  std::string head = "GET " + (viaProxy ? AbsoluteForm(url) : url.path) + " HTTP/1.1\r\n";
  head += "Host: " + HostAndPort(url) + "\r\n";
  head += "Accept: " + fields.accept + "\r\n";
  head += "Accept-Encoding: identity\r\n";
  head += "User-Agent: " + fields.userAgent + "\r\n";
  if (!fields.cookie.empty()) head += "Cookie: " + fields.cookie + "\r\n";
  if (!fields.range.empty()) head += "Range: " + fields.range + "\r\n";
  if (!fields.ifRange.empty()) head += "If-Range: " + fields.ifRange + "\r\n";
  head += "\r\n";
  return head;
}
