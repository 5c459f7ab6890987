#pragma once
// The installation steps' facts in the setup log: for each archive what was
// asked of whom, what came back and how long it took; the engine's
// deployment; the shortcut.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/http/http_client.h"
#include "platform/zip/zip_extractor.h"
#include "shortcut/desktop_shortcut.h"
#include "shortcut/shell_link.h"
#include "platform/base/change_journal.h"
#include "transfer/archive_road.h"

namespace app {

// Follows the archives' roads of one step into the log.
class StepLog : public transfer::ArchiveEvents {
 public:
  void EngineDeployed(const std::string& folder, bool written) override;
  void FetchStarting(const std::string& name, const std::string& url,
                     const std::string& destination, const platform::HttpClient& client) override;
  void TryStarting(const std::string& name, int number, int64_t from) override;
  void TryFailed(const std::string& name, int number, const std::string& message,
                 int waitMs) override;
  void FetchNote(const std::string& name, const std::string& text) override;
  void Redirected(const std::string& name, const std::string& from,
                  const std::string& to) override;
  void FetchEnded(const std::string& name, bool fetched,
                  const platform::HttpClient& client) override;
  void SignatureChecked(const std::string& name, transfer::SignatureOutcome outcome) override;
  void ArchiveIdentified(const std::string& name,
                         const transfer::ArchiveIdentity& identity) override;
  void UnpackEnded(const std::string& name, bool unpacked,
                   const platform::ZipExtractor& zip) override;

 private:
  std::string destination_;
  unsigned long fetchStart_ = 0;  // GetTickCount at FetchStarting
};

// What undoing a step's journal did, one line for each file put back or
// removed, each folder left and each failure; `what` says whose journal.
void LogJournalReport(const std::string& what, const platform::JournalReport& report);

// The shortcut written by `create` (CreateDesktopShortcut or
// CreateCommonDesktopShortcut on link), logged: true when it was written;
// false, with the reason logged, when no desktop folder was found. Raises
// what `create` raises, after logging.
bool LoggedCreateDesktopShortcut(
    shortcut::TShellLink& link, const std::function<shortcut::DesktopShortcutResult()>& create);

}  // namespace app
