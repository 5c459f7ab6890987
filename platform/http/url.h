#pragma once
// The parts of an "http://host[:port]/path" address that a fetch needs.
// The address is taken as written: nothing is encoded or decoded.
#include <string>

struct Url {
  std::string host;
  int port = 80;
  std::string path = "/";  // from the first "/" after the host, query included
};

// Throws SetupError for an address that is not plain http with a host.
Url ParseUrl(const std::string& text);

// The host with ":port" when the port is not 80: the "Host" header's value.
std::string HostAndPort(const Url& url);

// "http://" + HostAndPort + path: the request target through a proxy.
std::string AbsoluteForm(const Url& url);
