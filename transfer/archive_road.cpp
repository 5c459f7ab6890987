/*
 * Takes one archive through download, signature check and extraction, and tells each follower what
 * happens. The stages share the HTTP client, the ZIP component and the archive's path, and the
 * open file that Check stores is passed on by Unpack. Scoped objects put the progress handlers in
 * place for a stage and restore the earlier ones after it. Failures are told to the followers
 * first and then rethrown unchanged.
 */
#include "transfer/archive_road.h"

#include <exception>
#include <utility>

#include "transfer/archive_check.h"
#include "transfer/download.h"
#include "transfer/extract.h"

using platform::HttpClient;
using platform::ZipExtractor;

namespace transfer {

namespace {

// Followers are called in the order of the vector, through plain pointers: none may be null, and
// each must outlive the stages that use it.
void TellAll(const ArchiveParts& parts, const std::function<void(ArchiveEvents&)>& call) {
  for (ArchiveEvents* follower : parts.followers) call(*follower);
}

// The client's and the ZIP component's progress told to the followers while
// a stage runs; whatever handlers they had before come back after it.
class FetchProgressTold {
 public:
  // The earlier handlers are moved out before new ones are set. The new ones capture parts by
  // reference, so parts must outlive this object.
  explicit FetchProgressTold(const ArchiveParts& parts)
      : client_(parts.http),
        begin_(std::move(client_.OnWorkBegin)),
        work_(std::move(client_.OnWork)),
        end_(std::move(client_.OnWorkEnd)) {
    client_.OnWorkBegin = [&parts](HttpClient&, int, int32_t length) {
      TellAll(parts, [length](ArchiveEvents& e) { e.FetchLength(length); });
    };
    client_.OnWork = [&parts](HttpClient&, int, int32_t received) {
      TellAll(parts, [received](ArchiveEvents& e) { e.FetchProgress(received); });
    };
    client_.OnWorkEnd = [&parts](HttpClient&, int) {
      TellAll(parts, [](ArchiveEvents& e) { e.FetchBodyEnded(); });
    };
  }
  // Runs on normal return and on an exception alike, so the client is not left with handlers that
  // refer to a finished stage.
  ~FetchProgressTold() {
    client_.OnWorkBegin = std::move(begin_);
    client_.OnWork = std::move(work_);
    client_.OnWorkEnd = std::move(end_);
  }
  FetchProgressTold(const FetchProgressTold&) = delete;
  FetchProgressTold& operator=(const FetchProgressTold&) = delete;

 private:
  // Members are initialized in the order of declaration, so client_ has to stand before the three
  // handlers that are moved out of it.
  HttpClient& client_;
  HttpClient::WorkBeginEvent begin_;
  HttpClient::WorkEvent work_;
  HttpClient::WorkEndEvent end_;
};

class UnpackProgressTold {
 public:
  explicit UnpackProgressTold(const ArchiveParts& parts)
      : zip_(parts.zip), total_(std::move(zip_.OnTotalProgress)) {
    zip_.OnTotalProgress = [&parts](ZipExtractor&, int64_t, int32_t perCent) {
      TellAll(parts, [perCent](ArchiveEvents& e) { e.UnpackProgress(perCent); });
    };
  }
  // Gives the ZIP component its earlier handler back, also when the extraction throws.
  ~UnpackProgressTold() { zip_.OnTotalProgress = std::move(total_); }
  UnpackProgressTold(const UnpackProgressTold&) = delete;
  UnpackProgressTold& operator=(const UnpackProgressTold&) = delete;

 private:
  ZipExtractor& zip_;
  ZipExtractor::TotalProgressEvent total_;
};

}  // namespace

void DeployEngine(const ArchiveParts& parts, const EmbeddedData& payload,
                  const std::string& folder) {
  try {
    DeployExtractionEngine(parts.zip, payload, folder);
  } catch (const std::exception&) {
    TellAll(parts, [&](ArchiveEvents& e) { e.EngineDeployed(folder, false); });
    // The bare throw passes on the original exception with its type, after the followers have
    // heard of the failure.
    throw;
  }
  TellAll(parts, [&](ArchiveEvents& e) { e.EngineDeployed(folder, true); });
}

// path_ is built from the members, as the parameters have been moved from; name_ and folder_ must
// therefore stay declared before it. No separator is added: the folder "C:\App\" and "main.zip"
// give "C:\App\main.zip".
ArchiveRoad::ArchiveRoad(const ArchiveParts& parts, std::string name, std::string folder)
    : parts_(parts), name_(std::move(name)), folder_(std::move(folder)), path_(folder_ + name_) {}

ArchiveRoad::~ArchiveRoad() = default;

void ArchiveRoad::Fetch() {
  // The name is appended directly, so the base URL has to bring its own final slash.
  const std::string url = DownloadBaseUrl() + name_;
  TellAll(parts_, [&](ArchiveEvents& e) { e.FetchStarting(name_, url, path_, parts_.http); });
  DownloadTries tries;
  // The download can ask this function whether the user has given up, and so stop trying.
  tries.abandoned = parts_.givenUp;
  tries.onTry = [this](int number, int64_t from) {
    TellAll(parts_, [&](ArchiveEvents& e) { e.TryStarting(name_, number, from); });
  };
  tries.onRetry = [this](int number, const std::string& message, int waitMs) {
    TellAll(parts_, [&](ArchiveEvents& e) { e.TryFailed(name_, number, message, waitMs); });
  };
  tries.onRedirect = [this](const std::string& from, const std::string& to) {
    TellAll(parts_, [&](ArchiveEvents& e) { e.Redirected(name_, from, to); });
  };
  ApplyServerTrust(parts_.http);
  const auto note = [this](const std::string& text) {
    TellAll(parts_, [&](ArchiveEvents& e) { e.FetchNote(name_, text); });
  };
  // The notes go to this road's followers only while it fetches.
  struct NoteScope {
    platform::HttpClient& http;
    std::function<void(const std::string&)> before;
    // The previous note function is copied in before the new one is set below, and comes back
    // however Fetch ends; the new one captures this road and must not stay behind on the shared
    // client.
    ~NoteScope() { http.Tls.note = std::move(before); }
  } noteScope{parts_.http, parts_.http.Tls.note};
  parts_.http.Tls.note = note;
  try {
    // Declared inside the try block, so the earlier progress handlers are back before a catch
    // block runs or FetchEnded is told.
    FetchProgressTold told(parts_);
    DownloadFile(parts_.http, url, path_, tries);
  } catch (const platform::TlsError& error) {
    // A TLS refusal also leaves its reason as a note, told before the end of the download.
    note(std::string("TLS refused: ") + error.what());
    TellAll(parts_, [&](ArchiveEvents& e) { e.FetchEnded(name_, false, parts_.http); });
    throw;
  } catch (const std::exception&) {
    TellAll(parts_, [&](ArchiveEvents& e) { e.FetchEnded(name_, false, parts_.http); });
    throw;
  }
  TellAll(parts_, [&](ArchiveEvents& e) { e.FetchEnded(name_, true, parts_.http); });
}

void ArchiveRoad::Check() {
  // Without a key the outcome is known beforehand, so it is told before the file is opened. With a
  // key it depends on the check and is told afterwards.
  if (!BuiltInPublisherKey()) {
    TellAll(parts_,
            [&](ArchiveEvents& e) { e.SignatureChecked(name_, SignatureOutcome::kNotChecked); });
    held_ = CheckArchiveSignature(name_, path_);
  } else {
    try {
      held_ = CheckArchiveSignature(name_, path_);
    } catch (const std::exception&) {
      TellAll(parts_,
              [&](ArchiveEvents& e) { e.SignatureChecked(name_, SignatureOutcome::kRefused); });
      throw;
    }
    TellAll(parts_,
            [&](ArchiveEvents& e) { e.SignatureChecked(name_, SignatureOutcome::kValid); });
  }
  // Reached with null only when no key is built in and the file could not be opened; identity_
  // then keeps its initial value and no identity is told.
  if (!held_) return;
  // Reads through the held file rather than opening the path again, so the identity belongs to the
  // very file that was checked.
  identity_ = IdentifyArchive(*held_);
  TellAll(parts_, [&](ArchiveEvents& e) { e.ArchiveIdentified(name_, identity_); });
}

void ArchiveRoad::Unpack() {
  TellAll(parts_, [&](ArchiveEvents& e) { e.UnpackStarting(name_, path_, folder_); });
  try {
    UnpackProgressTold told(parts_);
    // The hold is handed over with the call, so Held() is not to be relied on after this stage.
    // Check must have run before, or there is no hold to pass on.
    ExtractArchive(parts_.zip, path_, std::move(held_));
  } catch (const std::exception&) {
    TellAll(parts_, [&](ArchiveEvents& e) { e.UnpackEnded(name_, false, parts_.zip); });
    throw;
  }
  TellAll(parts_, [&](ArchiveEvents& e) { e.UnpackEnded(name_, true, parts_.zip); });
}

// The order matters: Check needs the file that Fetch wrote, and Unpack needs the hold that Check
// took. An exception in one stage keeps the later ones from running, so a refused archive is not
// unpacked.
void ArchiveRoad::Run() {
  Fetch();
  Check();
  Unpack();
}

}  // namespace transfer
