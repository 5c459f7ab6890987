#include "transfer/download.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/http/file_stream.h"
#include "platform/i18n/translate.h"
#include "setup_settings.h"

namespace {

constexpr int kStatusOk = 200;

}  // namespace

std::string DownloadBaseUrl() {
  return std::string("http://") + settings::kServerHost + "/molvenar/";
}

void DownloadFile(HttpClient& client, const std::string& url, const std::string& destinationPath) {
  FileStream file(destinationPath, client.ProcessMessages);
  client.Get(url, file);
  if (client.ResponseCode() != kStatusOk) {
    throw SetupError(TranslateText("HTTP Error:") +
                     Format("%d: %s", client.ResponseCode(), client.ResponseText().c_str()));
  }
}

void DownloadArchive(HttpClient& client, const std::string& fileName,
                     const std::string& destinationPath) {
  DownloadFile(client, DownloadBaseUrl() + fileName, destinationPath);
}

void ApplyProxySettings(HttpClient& client, bool useProxy, const std::string& server, int32_t port) {
  if (!useProxy) return;
  client.ProxyParams.ProxyServer = server;
  client.ProxyParams.ProxyPort = port;
}
