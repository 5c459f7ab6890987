/*
 * Turns two command-line options into settings on an HttpClient. Both functions check their input
 * first and touch the client as their last step.
 */
#include "tools/setuptool/proxy_arg.h"

#include <exception>
#include <fstream>
#include <iterator>

#include "platform/base/error.h"
#include "transfer/download.h"

namespace tools {

bool ApplyProxyArgument(const std::string& text, platform::HttpClient& client) {
  // Splitting at the last colon lets the host hold colons itself: "[::1]:8080" gives "[::1]" and
  // 8080.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  try {
    size_t used = 0;
    const int port = std::stoi(text.substr(colon + 1), &used);
    // stoi stops at the first character it cannot use, so "8080x" uses 4 of 5 characters and is
    // refused.
    if (used != text.size() - colon - 1) return false;
    transfer::ApplyProxySettings(client, true, text.substr(0, colon), port);
    return true;
  } catch (const std::exception&) {
    // stoi throws when there is no number or it exceeds an int; both count as a malformed
    // argument.
    return false;
  }
}

void ApplyCaFileArgument(const std::string& path, platform::HttpClient& client) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::SetupError("--ca-file: cannot read " + path);
  std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    throw platform::SetupError("--ca-file: " + path + " holds no certificate in PEM");
  client.Tls.trustedRootPem = pem;
}

}  // namespace tools
