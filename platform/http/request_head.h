#pragma once
// The bytes of a download request: request line, the fixed headers in
// their order, and the empty line.
#include <string>

#include "platform/http/url.h"

struct RequestFields {
  std::string accept;
  std::string userAgent;
  std::string cookie;  // empty: no "Cookie" header
  // The rest of an interrupted download: "bytes=N-", and the validator
  // that the part already held must still match. Empty: not sent. They
  // come last, so a request without them is the plain one, byte for byte.
  std::string range;
  std::string ifRange;
};

// Origin form ("/path") directly, absolute form ("http://host/path")
// through a proxy; "Host" names the file server either way.
std::string BuildRequestHead(const Url& url, bool viaProxy, const RequestFields& fields);
