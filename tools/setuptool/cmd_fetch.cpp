// setuptool fetch: downloads with the wizard's own client and rules.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/proxy_arg.h"
#include "transfer/download.h"

using platform::HttpClient;
using platform::SetupError;

using transfer::DownloadFile;
using transfer::DownloadTries;
using transfer::kDownloadTries;

namespace tools {

namespace {

// Downloads one URL to one file and shows progress and retries on stderr. ProgressLine counts
// through the client's work events, and the DownloadTries callbacks in Fetch close and reset that
// line before printing, so messages start on a line of their own. Fetch returns 0 on success, 1
// when the download fails and 2 for wrong arguments.
constexpr int64_t kReportEvery = 1 << 20;

// One progress line on stderr, rewritten in place, at most once a MiB.
class ProgressLine {
 public:
  // The handlers keep a pointer to this object, so it must stay in place while the client
  // transfers.
  void Bind(HttpClient& client) {
    client.OnWorkBegin = [this](HttpClient&, int, int32_t max) {
      // A new chunk restarts its count at 0: after chunks of 300 and 200 bytes, base_ is 300,
      // current_ is 200 and 500 is shown.
      base_ += current_;
      current_ = 0;
      announced_ = max;
    };
    client.OnWork = [this](HttpClient&, int, int32_t count) {
      current_ = count;
      if (base_ + current_ - shown_ >= kReportEvery) Show();
    };
  }

  void Finish() {
    if (base_ + current_ > 0) {
      Show();
      std::fputc('\n', stderr);
    }
  }

  // A new try counts afresh: a resumed body reports the bytes already on
  // disk in its counts.
  void NewTry() {
    Finish();
    // Without this reset the bytes of the broken try would be added to those the resumed one
    // reports again.
    base_ = current_ = shown_ = 0;
    announced_ = 0;
  }

 private:
  void Show() {
    shown_ = base_ + current_;
    // With several chunks the announced size covers only the current one, so it is no total and is
    // left out.
    if (announced_ > 0 && base_ == 0)
      std::fprintf(stderr, "\r%lld of %lld bytes", static_cast<long long>(shown_),
                   static_cast<long long>(announced_));
    else
      std::fprintf(stderr, "\r%lld bytes", static_cast<long long>(shown_));
  }

  int64_t base_ = 0;  // bytes of earlier chunks
  int64_t current_ = 0;
  int64_t shown_ = 0;
  int32_t announced_ = 0;
};

int Fetch(const std::vector<std::string>& args) {
  HttpClient client;
  size_t at = 0;
  bool proxy = false;
  bool caFile = false;
  // Requiring a following argument makes reading args[at + 1] valid.
  while (at + 1 < args.size() &&
         (args[at] == "--proxy" || args[at] == "--ca-file")) {
    bool& seen = args[at] == "--proxy" ? proxy : caFile;
    // A repeated option stays among the remaining arguments, so the count check below fails and
    // prints the usage.
    if (seen) break;
    seen = true;
    if (args[at] == "--proxy" && !ApplyProxyArgument(args[at + 1], client)) {
      std::fprintf(stderr, "setuptool fetch: --proxy takes HOST:PORT\n");
      return 2;
    }
    if (args[at] == "--ca-file") {
      try {
        ApplyCaFileArgument(args[at + 1], client);
      } catch (const SetupError& e) {
        std::fprintf(stderr, "setuptool fetch: %s\n", e.what());
        return 2;
      }
    }
    at += 2;
  }
  if (args.size() != at + 2) {
    std::fprintf(stderr, "usage: setuptool fetch [--proxy HOST:PORT] [--ca-file ROOT.pem] URL FILE\n");
    return 2;
  }
  ProgressLine progress;
  progress.Bind(client);
  DownloadTries tries;
  tries.onTry = [&](int number, int64_t from) {
    // The first try says nothing: on a good line the output is as it was.
    if (number == 1) return;
    progress.NewTry();
    if (from > 0)
      std::fprintf(stderr, "try %d of %d, from byte %lld\n", number, kDownloadTries,
                   static_cast<long long>(from));
    else
      std::fprintf(stderr, "try %d of %d\n", number, kDownloadTries);
  };
  tries.onRedirect = [&](const std::string& from, const std::string& to) {
    progress.NewTry();
    std::fprintf(stderr, "the server moved to https: %s redirected to %s; followed\n", from.c_str(),
                 to.c_str());
  };
  tries.onRetry = [&](int number, const std::string& message, int waitMs) {
    progress.NewTry();
    std::fprintf(stderr, "try %d failed: %s\ntrying again in %d ms\n", number, message.c_str(),
                 waitMs);
  };
  try {
    DownloadFile(client, args[at], args[at + 1], tries);
  } catch (const SetupError& e) {
    // Ends the progress line first, so the error does not run on behind it.
    progress.Finish();
    std::fprintf(stderr, "setuptool fetch: %s\n", e.what());
    return 1;
  }
  progress.Finish();
  return 0;
}

}  // namespace

SETUPTOOL_COMMAND("fetch", "[--proxy HOST:PORT] [--ca-file ROOT.pem] URL FILE", Fetch);

}  // namespace tools
