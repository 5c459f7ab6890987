#pragma once
// One archive's road from the file server into its folder: fetched, its
// publisher's signature checked, unpacked and then removed. A step runs the
// whole road, or its stages one by one where it has something of its own to
// do between them. Whoever follows the road (the log, the progress bar)
// hears of it through ArchiveEvents; the road itself shows nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/zip/zip_extractor.h"
#include "transfer/engine_payload.h"
#include "transfer/release_check.h"
#include "zipformat/byte_source.h"

namespace transfer {

enum class SignatureOutcome {
  kNotChecked,  // no publisher key built in
  kValid,
  kRefused,  // the archive is deleted, the stage raises
};

// What happens on an archive's road, told as it happens. Every member does
// nothing unless overridden. `name` is the archive's published name.
class ArchiveEvents {
 public:
  virtual ~ArchiveEvents() = default;

  // The engine library written into `folder`, or not (`written` false:
  // the error is raised next).
  virtual void EngineDeployed(const std::string& /*folder*/, bool /*written*/) {}

  // The download of `url` into `destination` begins; `client` is set up as
  // it will ask (its proxy).
  virtual void FetchStarting(const std::string& /*name*/, const std::string& /*url*/,
                             const std::string& /*destination*/,
                             const platform::HttpClient& /*client*/) {}
  // Try `number` from 1, asking from byte `from` (0: the whole file).
  virtual void TryStarting(const std::string& /*name*/, int /*number*/, int64_t /*from*/) {}
  // A failed try that another follows after waitMs.
  virtual void TryFailed(const std::string& /*name*/, int /*number*/,
                         const std::string& /*message*/, int /*waitMs*/) {}
  // A fact of the secure connection for the log (the protocol and the
  // certificate accepted, a revocation check that could not be made, a
  // refusal), and the one redirect followed: the move to https.
  virtual void FetchNote(const std::string& /*name*/, const std::string& /*text*/) {}
  virtual void Redirected(const std::string& /*name*/, const std::string& /*from*/,
                          const std::string& /*to*/) {}
  // The body's length once announced (not positive: unknown), the bytes of
  // it on disk as they come, and the end of each answer's body.
  virtual void FetchLength(int32_t /*length*/) {}
  virtual void FetchProgress(int32_t /*received*/) {}
  virtual void FetchBodyEnded() {}
  // The download is over: `fetched` true when the whole archive is on disk.
  virtual void FetchEnded(const std::string& /*name*/, bool /*fetched*/,
                          const platform::HttpClient& /*client*/) {}

  virtual void SignatureChecked(const std::string& /*name*/, SignatureOutcome /*outcome*/) {}
  // The release the archive carries and its SHA-256, read once its
  // signature has been checked.
  virtual void ArchiveIdentified(const std::string& /*name*/,
                                 const ArchiveIdentity& /*identity*/) {}

  // The engine is about to unpack `archivePath` into `folder`: the last
  // moment before a file there is replaced.
  virtual void UnpackStarting(const std::string& /*name*/, const std::string& /*archivePath*/,
                              const std::string& /*folder*/) {}
  virtual void UnpackProgress(int32_t /*perCent*/) {}
  // The extraction returned; `zip` holds what it read and its result.
  virtual void UnpackEnded(const std::string& /*name*/, bool /*unpacked*/,
                           const platform::ZipExtractor& /*zip*/) {}
};

// The components an archive's road uses, and who follows it.
struct ArchiveParts {
  platform::HttpClient& http;
  platform::ZipExtractor& zip;
  // True once the user has given up: a download then tries no more.
  std::function<bool()> givenUp;
  std::vector<ArchiveEvents*> followers;
};

// The engine library written into folder (which ends with a backslash) and
// the ZIP component pointed at it: DeployExtractionEngine, told to the
// followers.
void DeployEngine(const ArchiveParts& parts, const EmbeddedData& payload,
                  const std::string& folder);

class ArchiveRoad {
 public:
  // `name` is the archive's published name (on the server and in its
  // signature); it is fetched into folder + name and unpacked into folder,
  // which ends with a backslash and must exist.
  ArchiveRoad(const ArchiveParts& parts, std::string name, std::string folder);
  ~ArchiveRoad();
  ArchiveRoad(const ArchiveRoad&) = delete;
  ArchiveRoad& operator=(const ArchiveRoad&) = delete;

  // Each stage raises what the transfer call it runs raises (download.h,
  // archive_check.h, extract.h), after telling the followers.
  //
  // DownloadArchive, trying again until the user gives up.
  void Fetch();
  // CheckArchiveSignature: from here on the archive is held, unchangeable,
  // until Unpack has returned; then its release and SHA-256 are read
  // (Identity) through the same hold.
  void Check();
  // ExtractArchive: unpacked into the folder, then the archive removed.
  void Unpack();
  // The three in their order.
  void Run();

  const std::string& Name() const { return name_; }
  const std::string& ArchivePath() const { return path_; }
  // After Check: what the archive is, and the archive as held (null when
  // it could not be opened; the extraction reports that).
  const ArchiveIdentity& Identity() const { return identity_; }
  zipformat::ByteSource* Held() const { return held_.get(); }

 private:
  ArchiveParts parts_;
  std::string name_;
  std::string folder_;
  std::string path_;
  std::unique_ptr<zipformat::InputFile> held_;
  ArchiveIdentity identity_;
};

}  // namespace transfer
