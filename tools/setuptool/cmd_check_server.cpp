// setuptool check-server: fetches the three archives from a server as the
// wizard does, with its own client, request and tries, and says per archive
// what the wizard would make of the answer, and what would hurt later (no
// resuming, proxies keeping an old copy) though it succeeds today. Whether
// a broken download can resume is asked of the server, with the request
// the wizard's next try would send, never read from its headers.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/release_contract.h"
#include "platform/http/cookie_date.h"
#include "platform/http/http_client.h"
#include "platform/http/http_message.h"
#include "platform/http/output_stream.h"
#include "platform/signature/archive_verify.h"
#include "platform/signature/openssl_keys.h"
#include "tools/setuptool/archive_layout.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/engine_unpack.h"
#include "tools/setuptool/file_sha256.h"
#include "tools/setuptool/password_file.h"
#include "tools/setuptool/proxy_arg.h"
#include "tools/setuptool/release_record.h"
#include "tools/setuptool/scratch_folder.h"
#include "transfer/download.h"
#include "transfer/download_tries.h"
#include "zipformat/release_version.h"

using platform::EqualsIgnoringCase;
using platform::HeaderList;
using platform::HttpClient;
using platform::Lower;
using platform::SetupError;
using platform::SignatureVerdict;
using platform::Trim;

namespace tools {

namespace fs = std::filesystem;

namespace {

// Downloads each archive in kReleaseArchives into a scratch folder, prints one line per finding
// and turns the findings into an exit code. CheckServerCommand parses the arguments, CheckServer
// loads the optional key, password and release record, and CheckArchive then examines one archive
// at a time, with a Report remembering whether anything failed. The download comes first, because
// the resume, ZIP, signature, unpacking and hash checks all work on the saved file. One HttpClient
// serves every request, so hooks and request fields set for one step are cleared before the next.
constexpr char kUsage[] =
    "BASE_URL [--proxy HOST:PORT] [--ca-file ROOT.pem] [--key PUBLIC] [--password-file FILE] "
    "[--release release.txt]";
// A certificate with fewer days left than this is reported as a warning.
constexpr long long kCertificateWarningDays = 30;
// Where every Setup.exe asks, below its host.
constexpr const char* kWizardPath = platform::release::kServerPath;
constexpr int kStatusOk = 200;
constexpr int kStatusPartial = 206;
constexpr int kStatusRangeNotSatisfiable = 416;

// An option left unset was not given: its check is skipped, or the client keeps its own proxy or
// CA setting.
struct CheckArgs {
  std::string baseUrl;
  std::optional<std::string> proxy, caFile, key, passwordFile, release;
};

// Returns nothing for an unknown option, a repeated one, one without a value, a second URL or no
// URL at all, and the caller then prints the usage.
std::optional<CheckArgs> ParseArgs(const std::vector<std::string>& args) {
  CheckArgs parsed;
  bool haveUrl = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Pointing at the field lets one branch below store the value for all five options.
    std::optional<std::string>* option = arg == "--proxy"           ? &parsed.proxy
                                         : arg == "--ca-file"       ? &parsed.caFile
                                         : arg == "--key"           ? &parsed.key
                                         : arg == "--password-file" ? &parsed.passwordFile
                                         : arg == "--release"       ? &parsed.release
                                                                    : nullptr;
    if (option) {
      // A field already filled means the option came twice. The value itself is taken as it
      // stands, so "--proxy --key" stores "--key" as the proxy.
      if (*option || i + 1 == args.size()) return std::nullopt;
      *option = args[++i];
    } else if (!haveUrl && arg.compare(0, 2, "--") != 0) {
      parsed.baseUrl = arg;
      // A flag rather than a test for an empty baseUrl, so that an empty argument still counts as
      // the one URL.
      haveUrl = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveUrl) return std::nullopt;
  return parsed;
}

// The report of one archive: lines of findings, and whether the wizard
// would get through it.
class Report {
 public:
  void Ok(const std::string& text) { Line("ok     ", text); }
  void Warn(const std::string& text) { Line("warning", text); }
  // Only this sets failed_, and nothing clears it: a warning never changes the verdict on an
  // archive.
  void Fail(const std::string& text) {
    Line("FAIL   ", text);
    failed_ = true;
  }
  void Skip(const std::string& text) { Line("-      ", text); }
  void Status(const std::string& text) { Line("status ", text); }
  bool Failed() const { return failed_; }

 private:
  // The marks are all seven characters wide, which keeps the texts in one column.
  void Line(const char* mark, const std::string& text) {
    std::printf("  %s %s\n", mark, text.c_str());
  }
  bool failed_ = false;
};

// Socket messages hold a line break; the report keeps one line each.
std::string OneLine(std::string text) {
  // Each pass removes one pair and puts in a space, so the loop ends. A lone "\n" is left as it
  // is.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

// What one archive's check found: whether the wizard would install it, and
// the release it carries when it could be read.
struct Found {
  // releaseRead tells an archive that carries no release from one that could not be read, since
  // release is empty for both. installs stays false on the early return after a failed download.
  bool installs = false;
  bool releaseRead = false;
  std::optional<zipformat::ReleaseVersion> release;
};

// The release the archive carries, which today's Setup.exe passes over.
void ReportRelease(const std::string& file, Found& found, Report& report) {
  // An error here is only a warning, and it leaves releaseRead false so that ReportReleasePair
  // does not compare a release nobody read.
  try {
    found.release = ArchiveReleaseOf(file);
    found.releaseRead = true;
    if (found.release)
      report.Ok("release " + found.release->Text());
    else
      report.Skip("no release version in it");
  } catch (const SetupError& e) {
    report.Warn(std::string(e.what()) + ": its release cannot be read");
  }
}

// A proxy between the server and a shop may hand out an archive it kept
// from before an upload for as long as the answer lets it.
void ReportCaching(const HeaderList& headers, Report& report) {
  // Several Cache-Control fields mean the same as one field with a comma-separated list, so they
  // are joined before parsing.
  std::string directives;
  for (const std::string& value : headers.FindAll("Cache-Control"))
    directives += (directives.empty() ? "" : ", ") + std::string(Trim(value));
  std::optional<long long> maxAge;
  std::istringstream list(Lower(directives));
  for (std::string item; std::getline(list, item, ',');) {
    const std::string directive(Trim(item));
    // These win over any lifetime, whatever the order: "max-age=600, no-store" also returns here,
    // because maxAge is judged only after the loop.
    if (directive == "no-store" || directive == "no-cache" || directive == "private") {
      report.Ok("Cache-Control: " + directives + ": proxies do not hand out a kept copy unasked");
      return;
    }
    for (const std::string key : {"s-maxage=", "max-age="}) {
      if (directive.compare(0, key.size(), key) != 0) continue;
      try {
        // A value without a leading number, or too large, throws and the directive is ignored.
        // With max-age=600 and s-maxage=60 in either order the result is 60: s-maxage overwrites,
        // while max-age fills only an empty maxAge.
        const long long seconds = std::stoll(directive.substr(key.size()));
        // s-maxage speaks for shared caches and wins over max-age.
        if (!maxAge || key == "s-maxage=") maxAge = seconds;
      } catch (const std::exception&) {
      }
    }
  }
  const std::string advice = "; send \"Cache-Control: no-cache\"";
  if (maxAge) {
    // Zero or less means a kept copy is stale at once.
    if (*maxAge <= 0)
      report.Ok("Cache-Control: " + directives + ": proxies ask the server again every time");
    else
      report.Warn("Cache-Control: " + directives + " lets a proxy hand out an old copy for up to " +
                  std::to_string(*maxAge) + " seconds after an upload" + advice);
    return;
  }
  // Reached only without a usable max-age, since a lifetime in Cache-Control takes precedence over
  // Expires.
  if (const std::string* expires = headers.Find("Expires")) {
    const std::optional<int64_t> until = platform::ParseCookieDate(Trim(*expires));
    const std::string* date = headers.Find("Date");
    // Measuring against the server's own Date keeps a wrong clock on this machine out of the
    // result; local time is used only when there is no Date. An Expires that does not parse counts
    // as stale.
    const std::optional<int64_t> now =
        date ? platform::ParseCookieDate(Trim(*date)) : std::optional<int64_t>(std::time(nullptr));
    if (until && now && *until > *now)
      report.Warn("Expires: " + std::string(Trim(*expires)) +
                  " lets a proxy hand out an old copy until then" + advice);
    else
      report.Ok("Expires: " + std::string(Trim(*expires)) + ": already stale for proxies");
    return;
  }
  report.Warn(
      "no Cache-Control or Expires: a proxy may keep a copy by a rule of its own (often a tenth of "
      "its age since Last-Modified) and hand it out after an upload" +
      advice);
}

// Takes the body of an answer for the rest of the archive and tells whether
// it is, byte for byte, the archive as downloaded from byte `from` on.
class RestComparison : public platform::OutputStream {
 public:
  RestComparison(const std::string& file, int64_t from) : archive_(file, std::ios::binary) {
    archive_.seekg(from);
  }

  // Counts from 0 at the start of the rest, not from the archive's byte `from`, so a complete
  // answer ends at length - from.
  int64_t Position() const override { return position_; }
  void SetSize(int64_t) override {}
  size_t Write(const char* data, size_t size) override {
    expected_.resize(size);
    archive_.read(expected_.data(), static_cast<std::streamsize>(size));
    // A short read means the server sent more than the archive has left. same_ never goes back to
    // true, so one differing block decides the result.
    if (archive_.gcount() != static_cast<std::streamsize>(size) ||
        !std::equal(data, data + size, expected_.begin()))
      same_ = false;
    position_ += static_cast<int64_t>(size);
    // The full size is returned even after a mismatch: the transfer runs on, and the caller asks
    // Same() at the end.
    return size;
  }
  bool Same() const { return same_; }

 private:
  std::ifstream archive_;
  std::vector<char> expected_;
  int64_t position_ = 0;
  bool same_ = true;
};

// Whether a download that breaks off can go on where it stopped: the server
// is asked as the wizard's next try would ask after a break halfway, and
// its answer is judged by the wizard's own rule. Nothing is taken on trust
// from "Accept-Ranges".
void ReportResuming(HttpClient& client, const std::string& url, const std::string& file,
                    const HeaderList& headers, Report& report) {
  // Without a basis there is no validator to send, so no request is made.
  const std::optional<transfer::ResumeBasis> basis = transfer::ResumeBasisOf(headers);
  if (!basis) {
    report.Warn(
        "a broken download starts over: resuming needs a Content-Length with a strong ETag or a "
        "Last-Modified");
    return;
  }
  // For a length of 1001, from is 500 and the rest is 501 bytes, "bytes 500-1000/1001". A length
  // of 1 gives 0, which would ask for the whole archive and prove nothing.
  const int64_t from = basis->length / 2;
  if (from == 0) {
    report.Skip("resuming not tried: the archive is a single byte");
    return;
  }
  const int64_t length = basis->length;
  const std::string range = transfer::RangeFrom(from);
  // Reads the finished download as the reference, so this must run after DownloadFile has
  // succeeded.
  RestComparison rest(file, from);
  std::string failure;
  client.Request.Range = range;
  // If-Range makes the server send the part only if the archive is still the one the validator
  // names; otherwise it answers with the whole archive.
  client.Request.IfRange = basis->validator;
  // Any answer but the rest itself is told by its head: its body is not read.
  client.OnHeadersAvailable = [&](HttpClient& sender) {
    // Throwing ends the request before a whole archive is fetched a second time. The catch below
    // takes the exception, and the status code then decides what is reported, not this text.
    if (sender.ResponseCode() != kStatusPartial ||
        !transfer::IsTheRest(sender.ResponseHeaders(), from, length))
      throw SetupError("not the rest of the archive");
  };
  try {
    client.Get(url, rest);
  } catch (const SetupError& e) {
    failure = e.what();
  }
  // The same client downloads the next archive: a leftover Range would fetch only a part of it,
  // and the handler refers to locals of this method.
  client.Request.Range.clear();
  client.Request.IfRange.clear();
  client.OnHeadersAvailable = nullptr;

  // Read even when Get threw, because an answer refused by the handler has already delivered its
  // status and headers. Zero or less is treated as no answer.
  const int code = client.ResponseCode();
  const HeaderList& answer = client.ResponseHeaders();
  const std::string asked = "asked for " + range + " (If-Range: " + basis->validator + "), ";
  const std::string status = "\"" + client.ResponseText() + "\"";
  const std::string wanted = "bytes " + std::to_string(from) + "-" + std::to_string(length - 1) +
                             "/" + std::to_string(length);
  const auto field = [&](const char* name) {
    const std::string* value = answer.Find(name);
    return std::string(name) + ": " + (value ? std::string(Trim(*value)) : "none");
  };
  // The same test as in the handler, so a failure noted in this branch came after the headers were
  // accepted. Every outcome below is at most a warning, because resuming matters only when a
  // download breaks.
  if (code == kStatusPartial && transfer::IsTheRest(answer, from, length)) {
    // Tested before the comparison: a body that broke off is also too short, and would otherwise
    // be reported as a damaged archive.
    if (!failure.empty())
      report.Warn("resuming not confirmed: " + asked + "the server answered " + status +
                  " but the rest broke off: " + OneLine(failure));
    else if (!rest.Same() || rest.Position() != length - from)
      report.Warn(
          "a broken download would go on with other bytes there, a damaged archive: " + asked +
          "the server answered " + status + " with " + field("Content-Range") +
          ", but its bytes are not the archive's from byte " + std::to_string(from) + " on");
    else
      report.Ok("a broken download goes on where it stopped: " + asked +
                "the server sent them with " + status + " and Content-Range: " + wanted);
  } else if (code == kStatusPartial) {
    // A 206 for another range or length does not pass the wizard's rule, so its bytes would not be
    // appended.
    report.Warn("a broken download starts over there: " + asked + "the server answered " + status +
                " with " + field("Content-Range") + " and " + field("Content-Length") + ", not " +
                wanted);
  } else if (code == kStatusOk) {
    // The server may ignore ranges, or may have found that the validator no longer matches; the
    // status is the same for both.
    report.Warn("a broken download starts over there: " + asked + "the server answered " + status +
                ", the whole archive again");
  } else if (code == kStatusRangeNotSatisfiable) {
    report.Warn("a broken download starts over there: " + asked + "the server answered " + status);
  } else if (code > 0) {
    // A status such as 503 says nothing about ranges, so the result stays open.
    report.Warn("resuming not confirmed: " + asked + "the server answered " + status);
  } else {
    report.Warn("resuming not confirmed: " + asked + "the request failed: " + OneLine(failure));
  }
}

// The certificate the https server showed, as Setup.exe's check accepted it.
void ReportCertificate(const platform::TlsPeer& peer, const std::string& host, Report& report) {
  report.Ok(peer.protocol + ", certificate for " + peer.subject + " issued by " + peer.issuer);
  if (peer.nameMatches)
    report.Ok("the certificate's name matches " + host);
  else
    report.Fail("the certificate's name does not match " + host);
  // Whole days, with the remainder dropped: 29 days and 23 hours give 29 and a warning, exactly 30
  // days give none.
  const long long daysLeft = (peer.notAfter - static_cast<long long>(std::time(nullptr))) / 86400;
  const std::string left = "the certificate has " + std::to_string(daysLeft) + " days left";
  if (daysLeft < kCertificateWarningDays)
    report.Warn(left + ": renew it before it runs out, or every Setup.exe stops with a refused "
                "certificate");
  else
    report.Ok(left);
  report.Skip("revocation " + peer.revocation);
}

// A null pointer switches its check off. The pointers refer to locals of CheckServer, which
// outlive each CheckArchive call.
struct Checks {
  const platform::PublicKeyP256* key = nullptr;
  const std::string* password = nullptr;
  const ReleaseRecord* release = nullptr;
};

// One archive as the wizard meets it.
Found CheckArchive(HttpClient& client, const std::string& url, const std::string& name,
                   const Checks& checks, const ScratchFolder& work) {
  // Returned as it is when the download fails, so installs starts out false and is set only at the
  // very end.
  Found found;
  std::printf("%s (%s)\n", name.c_str(), url.c_str());
  Report report;
  const std::string file = work / name;
  transfer::DownloadTries tries;
  // A failed try is a warning only, because the wizard tries again too and a later success still
  // installs.
  tries.onRetry = [&](int number, const std::string& message, int waitMs) {
    report.Warn("try " + std::to_string(number) + " failed: " + message + "; trying again in " +
                std::to_string(waitMs) + " ms");
  };
  // Follows an accepted redirect, so that the certificate's host and the resume request refer to
  // the address that really sent the archive.
  std::string fetched = url;
  tries.onRedirect = [&](const std::string& from, const std::string& to) {
    report.Warn("the server moved to https: " + from + " redirects to " + to +
                "; Setup.exe files built with https support follow it, older ones stop with \"HTTP "
                "Error\" on the redirect: keep serving /molvenar/ over plain http until every shop "
                "has a newer one");
    fetched = to;
  };
  std::optional<platform::TlsPeer> peer;
  client.Tls.onPeer = [&](const platform::TlsPeer& seen) {
    // Keeps the first certificate seen, so that retries over new connections do not replace it.
    // Over plain http it stays empty and nothing is reported.
    if (!peer) peer = seen;
  };
  std::string failure;
  try {
    transfer::DownloadFile(client, url, file, tries);
  } catch (const SetupError& e) {
    // Held back rather than reported at once, since the status and headers below may show a
    // redirect as the reason.
    failure = e.what();
  }
  // The hook writes to a local of this method, and the resume request would otherwise call it
  // again.
  client.Tls.onPeer = nullptr;
  if (peer) ReportCertificate(*peer, platform::ParseUrl(fetched).host, report);
  // Kept: the question for the rest of the archive is a request of its own.
  const HeaderList headers = client.ResponseHeaders();
  // Taken now for the same reason as the headers: ReportResuming sends another request with this
  // client.
  const int code = client.ResponseCode();
  if (!client.ResponseText().empty()) report.Status(client.ResponseText());
  failure = OneLine(failure);
  const std::string* location = headers.Find("Location");
  // 304 is in the 3xx range but is no redirect. A Location header counts as one with any status.
  if ((code >= 300 && code <= 399 && code != 304) || (location && !location->empty())) {
    report.Fail("a redirect to " + (location ? *location : std::string("nowhere")) +
                ": Setup.exe never follows one and stops with \"" + failure + "\"");
  } else if (!failure.empty()) {
    report.Fail("Setup.exe stops with \"" + failure + "\"");
  }
  // Without a finished file nothing below has anything to examine. A Fail with no error text goes
  // on, and Failed() settles the verdict at the end.
  if (!failure.empty()) {
    std::printf("  => Setup.exe would fail on %s\n", name.c_str());
    return found;
  }

  // An empty value or "identity" means the bytes are not encoded. The checks go on after this
  // failure, so one run shows all that is wrong.
  const std::string* encoding = headers.Find("Content-Encoding");
  if (encoding && !Trim(*encoding).empty() && !EqualsIgnoringCase(Trim(*encoding), "identity"))
    report.Fail("Content-Encoding: " + std::string(Trim(*encoding)) +
                ": Setup.exe stores the bytes as they come, still encoded; the server must not "
                "compress the archives");
  if (const std::string* length = headers.Find("Content-Length"))
    report.Ok("Content-Length: " + std::string(Trim(*length)));
  else
    report.Warn(
        "no Content-Length: a download cut short cannot be told from a whole one, and the "
        "progress bar shows no length");
  // Uses the saved file as reference and replaces the client's last response, so everything below
  // works on the copied headers.
  ReportResuming(client, fetched, file, headers, report);
  ReportCaching(headers, report);

  std::vector<zipformat::ZipEntry> entries;
  try {
    entries = ReadArchiveEntries(file);
    report.Ok("a ZIP archive of " + std::to_string(fs::file_size(file)) + " bytes, " +
              std::to_string(entries.size()) + " entries");
    // Handles its own SetupError, so an unreadable release does not end up in the catch below as
    // "not the archive".
    ReportRelease(file, found, report);
  } catch (const SetupError& e) {
    // The content type helps to recognise an HTML error page saved under the archive's name.
    const std::string* type = headers.Find("Content-Type");
    report.Fail(std::string(e.what()) + " (" + std::to_string(fs::file_size(file)) + " bytes" +
                (type ? ", Content-Type: " + std::string(Trim(*type)) : std::string()) +
                "): not the archive; an error page sent with status 200?");
  }

  if (checks.key) {
    const SignatureVerdict verdict = platform::VerifyArchiveFile(file, name, *checks.key);
    if (verdict == SignatureVerdict::kValid)
      report.Ok("signature valid for " + name + ", key " +
                platform::HexText(checks.key->id.data(), checks.key->id.size()));
    else
      report.Fail("signature: " + platform::VerdictText(verdict) +
                  "; Setup.exe built with this key deletes it unopened");
  } else {
    report.Skip("signature not checked (no --key)");
  }

  if (checks.password) {
    // A folder per archive keeps the entries of one from mixing with those of another.
    const std::string folder = work / ("unpacked-" + name);
    fs::create_directory(folder);
    std::string firstError;
    const EngineUnpack outcome =
        UnpackWithEngine(file, folder, *checks.password, [&](int error, const std::string& text) {
          // Later errors are dropped, so the report names the one that came first.
          if (firstError.empty()) firstError = "error " + std::to_string(error) + ": " + text;
        });
    // Three outcomes: success, where result is the number of entries; a negative result, where the
    // engine gave up on the archive; and otherwise errors reported through the callback.
    if (outcome.Succeeded())
      report.Ok("unpacked with the password: " + std::to_string(outcome.result) + " entries");
    else if (outcome.result < 0)
      report.Fail("the engine could not unpack it (result " + std::to_string(outcome.result) + ")");
    else
      report.Fail("unpacking with the password failed: " + firstError);
  } else {
    report.Skip("not unpacked (no --password-file)");
  }

  if (checks.release) {
    const ArchiveRecord& expected = *checks.release->Find(name);
    const std::string sha256 = FileSha256(file);
    // An older release can still be a good ZIP with a valid signature; the hash and size show
    // whether it is the recorded one.
    if (sha256 == expected.sha256 && fs::file_size(file) == expected.size)
      report.Ok("SHA-256 as in release.txt");
    else
      report.Fail("SHA-256 " + sha256 + ", " + std::to_string(fs::file_size(file)) +
                  " bytes: release.txt has " + expected.sha256 + ", " +
                  std::to_string(expected.size) + " bytes; the server holds another " + name +
                  " than the one released");
  }
  std::printf("  => Setup.exe would %s %s\n", report.Failed() ? "fail on" : "install",
              name.c_str());
  found.installs = !report.Failed();
  return found;
}

// A later Setup.exe installs main.zip and upgrade.zip only of one release.
void ReportReleasePair(const Found& main, const Found& upgrade) {
  // Two archives without a release count as equal, while one with and one without differ. The
  // warning does not change the exit code.
  if (!main.releaseRead || !upgrade.releaseRead || main.release == upgrade.release) return;
  std::printf(
      "warning: main.zip carries release %s, upgrade.zip release %s: a Setup.exe that checks "
      "releases refuses to install the two together; release them again together\n",
      zipformat::ReleaseText(main.release).c_str(), zipformat::ReleaseText(upgrade.release).c_str());
}

int CheckServer(const CheckArgs& args) {
  std::optional<platform::PublicKeyP256> key;
  std::optional<std::string> password;
  std::optional<ReleaseRecord> release;
  // These files are read before the first request, so an unreadable one ends the run without any
  // download.
  if (args.key) key = platform::ReadPublicKeyFile(*args.key);
  if (args.passwordFile) password = ReadPasswordFile(*args.passwordFile);
  if (args.release) release = ReadReleaseRecordFile(*args.release);
  // Only a note: the signature check still uses the key from --key.
  if (key && release && platform::HexText(key->id.data(), key->id.size()) != release->keyId)
    std::printf("note: %s was made with key %s, not the one of %s\n", args.release->c_str(),
                release->keyId.c_str(), args.key->c_str());

  std::string base = args.baseUrl;
  if (base.empty() || base.back() != '/') base += '/';
  const platform::Url url = platform::ParseUrl(base);
  if (url.path != kWizardPath)
    std::printf("note: Setup.exe asks for %s below its host; this checks %s\n", kWizardPath,
                url.path.c_str());

  // Shared by all three archives, so the proxy and CA settings below apply to each download and
  // resume request.
  HttpClient client;
  if (args.proxy && !ApplyProxyArgument(*args.proxy, client))
    throw SetupError("--proxy takes HOST:PORT");
  if (args.caFile) ApplyCaFileArgument(*args.caFile, client);
  const fs::path temp = fs::temp_directory_path();
  const ScratchFolder work((temp / "setuptool-check-").string());
  // Points into the optionals above, which must not be reset while the loop runs.
  const Checks checks{key ? &*key : nullptr, password ? &*password : nullptr,
                      release ? &*release : nullptr};
  std::vector<std::string> failing;
  std::vector<Found> found;
  for (const std::string& name : kReleaseArchives) {
    // A failed archive still adds its entry, so the remaining ones are checked and the indexes
    // used for the pair stay valid.
    found.push_back(CheckArchive(client, base + name, name, checks, work));
    if (!found.back().installs) failing.push_back(name);
  }
  ReportReleasePair(found[0], found[1]);  // kReleaseArchives: main.zip, upgrade.zip, data.zip
  if (failing.empty()) {
    std::printf("check-server: Setup.exe would install all three archives from %s\n", base.c_str());
    return 0;
  }
  std::string names;
  for (const std::string& name : failing) names += (names.empty() ? "" : ", ") + name;
  std::printf("check-server: Setup.exe would fail on %s\n", names.c_str());
  return 1;
}

// Returns 0 when all archives would install, 1 when at least one would not, and 2 when the
// arguments are wrong or the check itself could not run.
int CheckServerCommand(const std::vector<std::string>& args) {
  const std::optional<CheckArgs> parsed = ParseArgs(args);
  if (!parsed) {
    std::fprintf(stderr, "usage: setuptool check-server %s\n", kUsage);
    return 2;
  }
  try {
    return CheckServer(*parsed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "check-server failed: %s\n", e.what());
    return 2;
  }
}

}  // namespace

// Shares kUsage with the usage message above, so the two cannot drift apart.
SETUPTOOL_COMMAND("check-server", kUsage, CheckServerCommand);

}  // namespace tools
