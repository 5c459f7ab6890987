#pragma once
// The download's share of the progress bar: the client's work events move
// it. Only a body of announced length sets the range; the range then stays
// for the unpacking that follows.
#include <windows.h>

#include "platform/http/http_client.h"

HttpClient::WorkBeginEvent IdHTTPWorkBegin(HWND progressBar);
HttpClient::WorkEvent IdHTTPWork(HWND progressBar);
HttpClient::WorkEndEvent IdHTTPWorkEnd(HWND progressBar);
