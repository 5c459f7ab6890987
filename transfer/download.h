#pragma once
// Fetching one archive from the file server into a local file, as the
// installation steps use it.
#include <cstdint>
#include <string>

#include "platform/http/http_client.h"

// "http://" + the file server's host + "/molvenar/".
std::string DownloadBaseUrl();

// Fetches `url` into the file at `destinationPath` (UTF-8), created anew
// or emptied first; its folder must exist. Returns only for status 200 with
// the body stored; raises SetupError otherwise, "HTTP Error:" + "%d: %s"
// for the other 2xx answers. What was written stays on disk.
void DownloadFile(HttpClient& client, const std::string& url, const std::string& destinationPath);

// DownloadFile of DownloadBaseUrl() + fileName.
void DownloadArchive(HttpClient& client, const std::string& fileName,
                     const std::string& destinationPath);

// The proxy page's choice: when ticked, the address exactly as typed and
// the port; when not, the client keeps what it has.
void ApplyProxySettings(HttpClient& client, bool useProxy, const std::string& server, int32_t port);
