// What both TLS connections share: the messages of a refusal, the line
// that tells the log what was accepted, and the bound on a run of waits.
#include <algorithm>
#include <climits>
#include <ctime>

#include "platform/base/format.h"
#include "platform/http/http_errors.h"
#include "platform/http/tls_connection.h"
#include "platform/i18n/translate.h"

namespace platform {

namespace {

// Builds what both TLS connections report and how long they wait. MakeTlsError picks the Dutch
// sentence for a failure, passes it through ResourceText, and adds the code and detail.
// PeerSummary renders an accepted certificate as one log line. WaitBudget keeps the clock for a
// run of waits: its end is fixed at construction, so calls to NextWait share one allowance.
const char* ReasonText(TlsFailure failure) {
  switch (failure) {
    case TlsFailure::kNameMismatch:
      return "De beveiligde verbinding met de server is geweigerd: het certificaat van de server "
             "is voor een andere naam dan de naam van de server.";
    case TlsFailure::kUntrustedRoot:
      return "De beveiligde verbinding met de server is geweigerd: het certificaat van de server "
             "is niet uitgegeven door een vertrouwde basiscertificeringsinstantie.";
    case TlsFailure::kExpired:
      return "De beveiligde verbinding met de server is geweigerd: het certificaat van de server "
             "is verlopen of nog niet geldig.";
    case TlsFailure::kRevoked:
      return "De beveiligde verbinding met de server is geweigerd: het certificaat van de server "
             "is ingetrokken.";
    case TlsFailure::kOtherCertificate:
      return "De beveiligde verbinding met de server is geweigerd: het certificaat van de server "
             "wordt niet aanvaard.";
    case TlsFailure::kHandshake:
      break;
  }
  return "De beveiligde verbinding met de server is mislukt: de TLS-handshake is mislukt.";
}

}  // namespace

TlsError MakeTlsError(TlsFailure failure, long code, const std::string& detail) {
  std::string message = ResourceText(ReasonText(failure));
  // The code is padded to eight hex digits: 10 is shown as 0x0000000A.
  message += Format(ResourceText("\r\n(code 0x%08lX)").c_str(), static_cast<unsigned long>(code));
  if (!detail.empty()) message += " " + detail;
  return TlsError(failure, message);
}

std::string PeerSummary(const TlsPeer& peer) {
  char until[32] = "?";
  const std::time_t at = static_cast<std::time_t>(peer.notAfter);
  // A time that gmtime cannot represent leaves the "?" in place.
  if (const std::tm* utc = std::gmtime(&at)) std::strftime(until, sizeof until, "%Y-%m-%d", utc);
  return peer.protocol + ", certificate for " + peer.subject + " issued by " + peer.issuer +
         ", valid until " + until + ", revocation " + peer.revocation;
}

// clock_ is declared before end_, so it can already be called here. A negative ms counts as 0.
WaitBudget::WaitBudget(int ms, TransferPace::Clock clock)
    : clock_(std::move(clock)), end_(clock_() + std::max(ms, 0)) {}

// With 100 ms from time 1000, a call at 1040 returns 60, the first at or after 1100 returns 0, and
// the next throws.
int WaitBudget::NextWait() {
  const int64_t left = std::clamp<int64_t>(end_ - clock_(), 0, INT_MAX);
  if (left == 0) {
    if (lookedLast_) throw SocketError(kSocketTimedOut);
    lookedLast_ = true;
  }
  return static_cast<int>(left);
}

}  // namespace platform
