#pragma once
// The wizard's progress bar following an archive: the HTTP client's work
// events move it while the archive is fetched, the ZIP component's total
// progress while it unpacks. Only a body of announced length sets the
// range; the range then stays for the unpacking that follows.
#include <windows.h>

#include "platform/http/http_client.h"
#include "platform/zip/zip_extractor.h"

namespace transfer {

platform::HttpClient::WorkBeginEvent IdHTTPWorkBegin(HWND progressBar);
platform::HttpClient::WorkEvent IdHTTPWork(HWND progressBar);
platform::HttpClient::WorkEndEvent IdHTTPWorkEnd(HWND progressBar);

// The OnTotalProgress handler: the bar's position becomes PerCent; its
// range stays as the download left it.
platform::ZipExtractor::TotalProgressEvent ZipMasterTotalProgress(HWND progressBar);

}  // namespace transfer
