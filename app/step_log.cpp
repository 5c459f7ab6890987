/*
 * Wraps the transfer and shortcut steps so that each leaves its result in the setup log. A wrapper
 * calls its step, logs how it went and rethrows a std::exception unchanged, so callers handle
 * errors as if they had called the step itself. The input file that the signature check returns is
 * of the type the extraction takes over, which lets one open file pass from the one to the other.
 */
#include "app/step_log.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <utility>

#include "app/setup_log.h"
#include "platform/base/files.h"
#include "platform/base/format.h"
#include "shortcut/desktop_shortcut.h"
#include "transfer/archive_check.h"
#include "transfer/download.h"
#include "transfer/extract.h"

using platform::Format;
using platform::HttpClient;

namespace app {

namespace {

// Quotes the response text for a log line; an empty text is reported as no answer.
std::string Answer(const HttpClient& client) {
  return client.ResponseText().empty() ? std::string("no answer")
                                       : "answer \"" + client.ResponseText() + "\"";
}

}  // namespace

void LoggedDeployExtractionEngine(platform::ZipExtractor& zip,
                                  const transfer::EmbeddedData& payload,
                                  const std::string& folder) {
  try {
    transfer::DeployExtractionEngine(zip, payload, folder);
  } catch (const std::exception&) {
    LogLine("Extraction engine: could not be written into " + folder);
    // A bare throw passes on the same exception with its full type, so handlers further up can
    // still tell the kinds apart.
    throw;
  }
  LogLine("Extraction engine: written into " + folder);
}

void LoggedDownloadArchive(HttpClient& client, const std::string& fileName,
                           const std::string& destinationPath, transfer::DownloadTries tries) {
  const std::string& proxy = client.ProxyParams.ProxyServer;
  // Logged before the transfer begins, so a run that is killed midway still shows the source, the
  // proxy and the destination.
  LogLine(fileName + ": GET " + transfer::DownloadBaseUrl() + fileName + " " +
          (proxy.empty() ? std::string("directly")
                         : Format("through the proxy %s:%d", proxy.c_str(),
                                  static_cast<int>(client.ProxyParams.ProxyPort))) +
          ", into " + destinationPath);
  // The tick count wraps after about 49.7 days, but the unsigned subtraction in outcome stays
  // right across one wrap: a start of 4294967290 and an end of 10 give 16 ms.
  const DWORD start = GetTickCount();
  // Call it only once the download has ended: it reads the response text and the file's size at
  // that moment. A size that cannot be had is logged as 0 bytes.
  auto outcome = [&](const char* result) {
    // What the download left on disk: the body bytes received.
    const auto received =
        static_cast<unsigned long long>(platform::FileSize(destinationPath).value_or(0));
    LogLine(Format("%s: %s, %s, %llu bytes received in %lu ms", fileName.c_str(), result,
                   Answer(client).c_str(), received,
                   static_cast<unsigned long>(GetTickCount() - start)));
  };
  try {
    // tries is this function's own copy, so callbacks the caller had set are replaced for this
    // download only.
    tries.onRetry = [&fileName](int number, const std::string& message, int waitMs) {
      LogLine(Format("%s: try %d failed: %s; trying again in %d ms", fileName.c_str(), number,
                     message.c_str(), waitMs));
    };
    tries.onTry = [&fileName](int number, int64_t from) {
      // The GET line already stands for the first try; later ones are logged with the byte they
      // start from.
      if (number > 1)
        LogLine(Format("%s: try %d from byte %lld", fileName.c_str(), number,
                       static_cast<long long>(from)));
    };
    transfer::DownloadArchive(client, fileName, destinationPath, tries);
  } catch (const std::exception&) {
    outcome("download failed");
    throw;
  }
  outcome("downloaded");
}

std::unique_ptr<zipformat::InputFile> LoggedCheckArchiveSignature(const std::string& publishedName,
                                                                  const std::string& archivePath) {
  const std::string name = platform::FileNamePart(archivePath);
  // Without a key the check is still called, for the file it returns, but the log must not say
  // that a signature was valid.
  if (!transfer::BuiltInPublisherKey()) {
    LogLine(name + ": signature not checked (no publisher key built in)");
    return transfer::CheckArchiveSignature(publishedName, archivePath);
  }
  std::unique_ptr<zipformat::InputFile> held;
  try {
    held = transfer::CheckArchiveSignature(publishedName, archivePath);
  } catch (const std::exception&) {
    LogLine(name + ": signature refused, the file is deleted");
    throw;
  }
  LogLine(name + ": signature valid");
  return held;
}

void LoggedExtractArchive(platform::ZipExtractor& zip, const std::string& archivePath,
                          std::unique_ptr<zipformat::InputFile> held) {
  const std::string name = platform::FileNamePart(archivePath);
  auto outcome = [&](const char* result) {
    // Adds up the unpacked sizes of the entries listed, also after a failure, so the total is not
    // a count of bytes written. Entries of 100 and 250 bytes give 350.
    uint64_t bytes = 0;
    for (const zipformat::ZipEntry& entry : zip.Entries()) bytes += entry.uncompressed_size;
    LogLine(Format("%s: %s into %s: %u entries, %llu bytes, result %d %s", name.c_str(), result,
                   zip.ExtrBaseDir.c_str(), static_cast<unsigned>(zip.Entries().size()),
                   static_cast<unsigned long long>(bytes), static_cast<int>(zip.ErrCode()),
                   zip.ErrCode() == 0 ? "(OK)" : zip.ErrMessage().c_str()));
  };
  try {
    // Ownership of held is handed on here; it must not be used after this line.
    transfer::ExtractArchive(zip, archivePath, std::move(held));
  } catch (const std::exception&) {
    outcome("unpacking failed");
    throw;
  }
  outcome("unpacked");
}

bool LoggedCreateDesktopShortcut(shortcut::TShellLink& link, const std::string& installFolder,
                                 const std::function<std::string()>& shellDesktop) {
  // The failure line below names LinkFile when it is set. A name left from an earlier use would be
  // logged there if this try threw before setting its own.
  link.LinkFile.clear();
  shortcut::DesktopShortcutResult result;
  try {
    result = shortcut::CreateDesktopShortcut(link, installFolder, shellDesktop);
  } catch (const std::exception&) {
    LogLine("Shortcut: could not be written" +
            (link.LinkFile.empty() ? std::string() : " as " + link.LinkFile));
    throw;
  }
  // No shortcut without an exception is not an error to rethrow: the caller sees only false, and
  // the reason goes to the log.
  if (!result.written) {
    LogLine("Shortcut: none written: " + result.whyNot);
    return false;
  }
  LogLine("Shortcut: " + link.LinkFile + " to " + link.ProgramFile);
  return true;
}

}  // namespace app
