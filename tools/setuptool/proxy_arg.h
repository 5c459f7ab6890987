#pragma once
// The --proxy HOST:PORT that the commands fetching as the wizard take.
#include <string>

#include "platform/http/http_client.h"

namespace tools {

// Sets the client's proxy as the wizard's proxy page would; false, leaving
// the client as it was, unless the text is HOST:PORT with a decimal port.
bool ApplyProxyArgument(const std::string& text, platform::HttpClient& client);

}  // namespace tools
