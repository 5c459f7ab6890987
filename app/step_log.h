#pragma once
// The installation steps' calls on the archives and the shortcut, each with
// its facts in the setup log: what was asked of whom, what came back, how
// long it took. They raise what the calls they wrap raise, after logging.
#include <functional>
#include <memory>
#include <string>

#include "zipformat/byte_source.h"
#include "platform/http/http_client.h"
#include "platform/zip/zip_extractor.h"
#include "shortcut/shell_link.h"
#include "transfer/download.h"
#include "transfer/engine_payload.h"

namespace app {

void LoggedDeployExtractionEngine(platform::ZipExtractor& zip,
                                  const transfer::EmbeddedData& payload, const std::string& folder);
void LoggedDownloadArchive(platform::HttpClient& client, const std::string& fileName,
                           const std::string& destinationPath, transfer::DownloadTries tries);
[[nodiscard]] std::unique_ptr<zipformat::InputFile> LoggedCheckArchiveSignature(
    const std::string& publishedName, const std::string& archivePath);
void LoggedExtractArchive(platform::ZipExtractor& zip, const std::string& archivePath,
                          std::unique_ptr<zipformat::InputFile> held);
// True when the shortcut was written; false, with the reason logged, when
// no desktop folder was found.
bool LoggedCreateDesktopShortcut(shortcut::TShellLink& link, const std::string& installFolder,
                                 const std::function<std::string()>& shellDesktop);

}  // namespace app
