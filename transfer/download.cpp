#include "transfer/download.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/release_contract.h"
#include "platform/http/file_stream.h"
#include "platform/http/http_errors.h"
#include "platform/i18n/translate.h"
#include "transfer/server_setting.h"

using platform::FileStream;
using platform::Format;
using platform::HttpClient;
using platform::NetworkError;
using platform::SetupError;
using platform::TranslateText;

namespace transfer {

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusPartial = 206;
constexpr int kStatusRangeNotSatisfiable = 416;

SetupError HttpError(const HttpClient& client) {
  return SetupError(TranslateText("HTTP Error:") +
                    Format("%d: %s", client.ResponseCode(), client.ResponseText().c_str()));
}

int32_t Saturated(int64_t count) {
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

// The client as one download leaves it for the next: the handlers it had
// and no range. Meanwhile a resumed body counts from the bytes already on
// disk, against the whole length, so the bar shows the whole file.
class TryScope {
 public:
  explicit TryScope(HttpClient& client)
      : client_(client),
        begin_(client.OnWorkBegin),
        work_(client.OnWork),
        headers_(client.OnHeadersAvailable) {
    client.OnWorkBegin = [this](HttpClient& sender, int mode, int32_t max) {
      if (begin_) begin_(sender, mode, max > 0 ? Saturated(max + offset_) : max);
    };
    client.OnWork = [this](HttpClient& sender, int mode, int32_t count) {
      if (work_) work_(sender, mode, Saturated(count + offset_));
    };
  }
  ~TryScope() {
    client_.OnWorkBegin = begin_;
    client_.OnWork = work_;
    client_.OnHeadersAvailable = headers_;
    client_.Request.Range.clear();
    client_.Request.IfRange.clear();
  }
  TryScope(const TryScope&) = delete;
  TryScope& operator=(const TryScope&) = delete;

  void CountFrom(int64_t offset) { offset_ = offset; }

 private:
  HttpClient& client_;
  HttpClient::WorkBeginEvent begin_;
  HttpClient::WorkEvent work_;
  std::function<void(HttpClient&)> headers_;
  int64_t offset_ = 0;
};

}  // namespace

std::string DownloadBaseUrl() {
  const ServerSetting& server = BuiltInServer();
  return std::string(server.scheme) + "://" + server.host + platform::release::kServerPath;
}

void ApplyServerTrust(HttpClient& client) { client.Tls.trustedRootPem = BuiltInServer().rootPem; }

void DownloadFile(HttpClient& client, const std::string& firstUrl,
                  const std::string& destinationPath, const DownloadTries& tries) {
  std::string url = firstUrl;
  bool redirected = false;
  FileStream file(destinationPath, client.ProcessMessages);
  TryScope scope(client);
  // What the bytes on disk are the beginning of, when a later try may ask
  // for the rest of it.
  std::optional<ResumeBasis> basis;
  for (int number = 1;; ++number) {
    const int64_t from =
        basis && file.Position() > 0 && file.Position() < basis->length ? file.Position() : 0;
    if (from == 0) {
      basis.reset();
      if (number > 1) file.Clear();
    }
    client.Request.Range = from > 0 ? RangeFrom(from) : std::string();
    client.Request.IfRange = from > 0 ? basis->validator : std::string();
    scope.CountFrom(0);
    bool resumed = false;
    bool wrongRange = false;
    client.OnHeadersAvailable = [&](HttpClient& sender) {
      const int code = sender.ResponseCode();
      if (from > 0) {
        if (code == kStatusPartial && IsTheRest(sender.ResponseHeaders(), from, basis->length)) {
          resumed = true;
          scope.CountFrom(from);
          return;
        }
        if (code == kStatusPartial) {
          wrongRange = true;
          throw HttpError(sender);
        }
        // The server sends the whole file again, or something else: it
        // starts from the beginning of the file either way.
        file.Clear();
      }
      basis = code == kStatusOk ? ResumeBasisOf(sender.ResponseHeaders()) : std::nullopt;
    };
    if (tries.onTry) tries.onTry(number, from);

    std::exception_ptr failure;
    std::string message;
    RetryAfter retryAfter;
    try {
      client.Get(url, file);
    } catch (const NetworkError& error) {
      failure = std::current_exception();
      message = error.what();
    } catch (const platform::TlsError&) {
      // A certificate or handshake another try would not cure.
      throw;
    } catch (const SetupError& error) {
      const int code = client.ResponseCode();
      const std::optional<std::string> moved =
          redirected || wrongRange ? std::nullopt
                                   : MoveToHttps(url, code, client.ResponseHeaders());
      if (moved) {
        // The same try asks the new address at once; it is not a failure.
        if (tries.onRedirect) tries.onRedirect(url, *moved);
        url = *moved;
        redirected = true;
        --number;
        continue;
      }
      if (wrongRange || (from > 0 && code == kStatusRangeNotSatisfiable)) {
        // The part on disk cannot be continued: the next try starts over.
        basis.reset();
      } else if (IsRetriedStatus(code)) {
        retryAfter = ReadRetryAfter(client.ResponseHeaders(), std::time(nullptr));
      } else {
        throw;
      }
      failure = std::current_exception();
      message = error.what();
    }
    if (!failure) {
      if (client.ResponseCode() == kStatusOk || resumed) return;
      throw HttpError(client);
    }
    const bool lastTry = number == kDownloadTries || retryAfter.kind == RetryAfter::kTooLong ||
                         (tries.abandoned && tries.abandoned());
    if (lastTry) std::rethrow_exception(failure);
    const int waitMs =
        retryAfter.kind == RetryAfter::kWait ? retryAfter.waitMs : ScheduledWaitMs(number + 1);
    if (tries.onRetry) tries.onRetry(number, message, waitMs);
    if (!WaitBetweenTries(waitMs, tries.clock, client.ProcessMessages, tries.abandoned))
      std::rethrow_exception(failure);
  }
}

void DownloadArchive(HttpClient& client, const std::string& fileName,
                     const std::string& destinationPath, const DownloadTries& tries) {
  ApplyServerTrust(client);
  DownloadFile(client, DownloadBaseUrl() + fileName, destinationPath, tries);
}

void ApplyProxySettings(HttpClient& client, bool useProxy, const std::string& server,
                        int32_t port) {
  // The page can be left more than once (a step that went back to it): what
  // it shows now replaces whatever an earlier visit set.
  client.ProxyParams.ProxyServer = useProxy ? server : std::string();
  client.ProxyParams.ProxyPort = useProxy ? port : 0;
}

std::string ProxyInUse(const HttpClient& client) {
  if (client.ProxyParams.ProxyServer.empty()) return "no proxy";
  return "proxy " + client.ProxyParams.ProxyServer + ":" +
         std::to_string(client.ProxyParams.ProxyPort);
}

}  // namespace transfer
