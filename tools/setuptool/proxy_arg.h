#pragma once
// The --proxy HOST:PORT and --ca-file FILE that the commands fetching as the
// wizard take.
#include <string>

#include "platform/http/http_client.h"

namespace tools {

// Sets the client's proxy as the wizard's proxy page would; false, leaving
// the client as it was, unless the text is HOST:PORT with a decimal port.
bool ApplyProxyArgument(const std::string& text, platform::HttpClient& client);

// --ca-file FILE: the root (PEM) then the only one trusted for an https
// server, as SETUP_SERVER_CA_FILE makes it for Setup.exe. Throws SetupError
// when the file cannot be read or holds no certificate.
void ApplyCaFileArgument(const std::string& path, platform::HttpClient& client);

}  // namespace tools
