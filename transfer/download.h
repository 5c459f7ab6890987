#pragma once
// Fetching one archive from the file server into a local file, as the
// installation steps use it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/http/http_client.h"
#include "transfer/download_tries.h"

namespace transfer {

// The built-in scheme ("http" or "https") + "://" + the file server's
// host + "/molvenar/".
std::string DownloadBaseUrl();

// The client set to trust what the build says for the file server: only
// the root of SETUP_SERVER_CA_FILE when one was given, else the system's.
void ApplyServerTrust(platform::HttpClient& client);

// How a download goes about its tries. Every member may stay empty.
struct DownloadTries {
  WaitClock clock = WaitClock::Steady();
  // True once the user has given up (Cancel answered Yes, the program
  // closing): no new try starts, and a wait between tries ends at once.
  std::function<bool()> abandoned;
  // Before every try, with its number from 1 and the first byte it asks
  // for (0: the whole file).
  std::function<void(int number, int64_t from)> onTry;
  // After a failed try that another will follow, before the wait of waitMs.
  std::function<void(int number, const std::string& message, int waitMs)> onRetry;
  // The one redirect followed (MoveToHttps): from the http address to the
  // https one, which the same try then asks and every later try too.
  std::function<void(const std::string& from, const std::string& to)> onRedirect;
};

// Fetches `url` into the file at `destinationPath` (UTF-8), created anew
// or emptied first; its folder must exist. Returns only once the whole
// body of a 200 answer is stored (on a later try possibly as the rest of
// an earlier one, from a 206 answer); raises SetupError otherwise, "HTTP
// Error:" + "%d: %s" for the other 2xx answers. A failure that another try
// may cure is tried again, up to kDownloadTries in all; the error raised
// is that of the last try. A refused certificate or handshake (TlsError)
// is not tried again. A move of the server from http to https on the same
// host and path (MoveToHttps) is followed once. What was written stays on
// disk.
void DownloadFile(platform::HttpClient& client, const std::string& url,
                  const std::string& destinationPath, const DownloadTries& tries = {});

// DownloadFile of DownloadBaseUrl() + fileName.
void DownloadArchive(platform::HttpClient& client, const std::string& fileName,
                     const std::string& destinationPath, const DownloadTries& tries = {});

// The proxy page's choice as a whole: when ticked, the address exactly as
// typed and the port; when not, no proxy. A ticked box with an empty
// address leaves the client without a proxy too.
void ApplyProxySettings(platform::HttpClient& client, bool useProxy, const std::string& server,
                        int32_t port);

// What the client's next request goes through, for the log: "proxy HOST:PORT"
// or "no proxy".
std::string ProxyInUse(const platform::HttpClient& client);

}  // namespace transfer
