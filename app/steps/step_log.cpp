/*
 * Turns what the download, signature, unpacking, shortcut and undo code reports into lines of the
 * setup log. Each function formats its arguments and hands the text to LogLine; the outcomes
 * themselves are decided by the callers. A download spans several calls: FetchStarting keeps the
 * destination and start time in the StepLog object, and FetchEnded reads both back, so the two
 * must come in pairs for one download at a time. The free functions at the end keep no state and
 * serve the shortcut and the journals.
 */
#include "app/steps/step_log.h"

#include <windows.h>

#include <exception>

#include "app/run/setup_log.h"
#include "platform/base/files.h"
#include "platform/base/format.h"
#include "shortcut/desktop_shortcut.h"

using platform::Format;
using platform::HttpClient;

namespace app {

namespace {

// An empty response text gives "no answer", so a connection that never got a reply still reads
// clearly in the log.
std::string Answer(const HttpClient& client) {
  return client.ResponseText().empty() ? std::string("no answer")
                                       : "answer \"" + client.ResponseText() + "\"";
}

}  // namespace

void StepLog::EngineDeployed(const std::string& folder, bool written) {
  LogLine(written ? "Extraction engine: written into " + folder
                  : "Extraction engine: could not be written into " + folder);
}

void StepLog::FetchStarting(const std::string& name, const std::string& url,
                            const std::string& destination, const HttpClient& client) {
  const std::string& proxy = client.ProxyParams.ProxyServer;
  LogLine(name + ": GET " + url + " " +
          (proxy.empty() ? std::string("directly")
                         : Format("through the proxy %s:%d", proxy.c_str(),
                                  static_cast<int>(client.ProxyParams.ProxyPort))) +
          ", into " + destination);
  // Kept because FetchEnded is given only the name and the client; it measures the file at this
  // path.
  destination_ = destination;
  fetchStart_ = GetTickCount();
}

void StepLog::TryStarting(const std::string& name, int number, int64_t from) {
  // The first try logs nothing here, as the GET line from FetchStarting already announces it.
  if (number > 1)
    LogLine(
        Format("%s: try %d from byte %lld", name.c_str(), number, static_cast<long long>(from)));
}

void StepLog::TryFailed(const std::string& name, int number, const std::string& message,
                        int waitMs) {
  LogLine(Format("%s: try %d failed: %s; trying again in %d ms", name.c_str(), number,
                 message.c_str(), waitMs));
}

void StepLog::FetchNote(const std::string& name, const std::string& text) {
  LogLine(name + ": " + text);
}

void StepLog::Redirected(const std::string& name, const std::string& from, const std::string& to) {
  LogLine(name + ": the server moved to https: " + from + " redirected to " + to +
          "; followed, and every later try of it asks there");
}

// The byte count is the size of the file on disk, and a file whose size cannot be read counts as 0
// bytes.
void StepLog::FetchEnded(const std::string& name, bool fetched, const HttpClient& client) {
  // What the download left on disk: the body bytes received.
  const auto received =
      static_cast<unsigned long long>(platform::FileSize(destination_).value_or(0));
  // The unsigned subtraction survives one wrap of the tick counter: a start at 4294967000 and an
  // end at 704 give 296 + 704 = 1000 ms.
  LogLine(Format("%s: %s, %s, %llu bytes received in %lu ms", name.c_str(),
                 fetched ? "downloaded" : "download failed", Answer(client).c_str(), received,
                 static_cast<unsigned long>(GetTickCount() - fetchStart_)));
}

void StepLog::SignatureChecked(const std::string& name, transfer::SignatureOutcome outcome) {
  switch (outcome) {
    case transfer::SignatureOutcome::kNotChecked:
      LogLine(name + ": signature not checked (no publisher key built in)");
      break;
    case transfer::SignatureOutcome::kValid:
      LogLine(name + ": signature valid");
      break;
    case transfer::SignatureOutcome::kRefused:
      LogLine(name + ": signature refused, the file is deleted");
      break;
  }
}

void StepLog::ArchiveIdentified(const std::string& name,
                                const transfer::ArchiveIdentity& identity) {
  // A release that was read wins over the damaged flag; "none" is left for an archive with
  // neither.
  LogLine(name + ": release " +
          (identity.release          ? identity.release->Text()
           : identity.releaseDamaged ? std::string("unreadable (counted as none)")
                                     : std::string("none")) +
          ", SHA-256 " + identity.sha256);
}

void StepLog::UnpackEnded(const std::string& name, bool unpacked,
                          const platform::ZipExtractor& zip) {
  uint64_t bytes = 0;
  // Sums the sizes the entries declare once unpacked, so after a failure the total is not what
  // reached the disk.
  for (const zipformat::ZipEntry& entry : zip.Entries()) bytes += entry.uncompressed_size;
  LogLine(Format("%s: %s into %s: %u entries, %llu bytes, result %d %s", name.c_str(),
                 unpacked ? "unpacked" : "unpacking failed", zip.ExtrBaseDir.c_str(),
                 static_cast<unsigned>(zip.Entries().size()),
                 static_cast<unsigned long long>(bytes), static_cast<int>(zip.ErrCode()),
                 zip.ErrCode() == 0 ? "(OK)" : zip.ErrMessage().c_str()));
}

bool LoggedCreateDesktopShortcut(
    shortcut::TShellLink& link, const std::function<shortcut::DesktopShortcutResult()>& create) {
  // Cleared first so that a failure line can name only a path set during this attempt, not one
  // left from before.
  link.LinkFile.clear();
  shortcut::DesktopShortcutResult result;
  try {
    result = create();
  } catch (const std::exception&) {
    LogLine("Shortcut: could not be written" +
            (link.LinkFile.empty() ? std::string() : " as " + link.LinkFile));
    // Logged here, then passed on unchanged: the caller still has to deal with the exception.
    throw;
  }
  if (!result.written) {
    LogLine("Shortcut: none written: " + result.whyNot);
    return false;
  }
  LogLine("Shortcut: " + link.LinkFile + " to " + link.ProgramFile);
  return true;
}

void LogJournalReport(const std::string& what, const platform::JournalReport& report) {
  using State = platform::JournalReport::State;
  // The single files come first and the verdict on the whole journal last.
  for (const std::string& path : report.put_back) LogLine("Put back " + path);
  for (const std::string& path : report.removed) LogLine("Removed " + path);
  for (const std::string& path : report.kept) LogLine("Left in place (not empty) " + path);
  // An entry may also be the text of an exception, which UndoFailedStep stores here when Undo
  // itself throws.
  for (const std::string& failure : report.failed) LogLine("Could not undo " + failure);
  for (const std::string& refusal : report.refused)
    LogLine("Refused, not the step's to change, left alone: " + refusal);
  for (const std::string& left : report.journal_left)
    LogLine("The journal's own file could not be removed (the next run clears it): " + left);
  if (report.ignored_lines > 0)
    LogLine(Format("%d line(s) of the journal cut short or damaged, not acted on",
                   report.ignored_lines));
  switch (report.state) {
    // No journal was found, so there is no verdict to log.
    case State::kNone:
      break;
    case State::kLive:
      LogLine(what + ": another setup is running with it, left alone");
      break;
    case State::kUndone:
      LogLine(what + ": every change undone, the journal removed");
      break;
    case State::kCleared:
      LogLine(what + ": the step had ended well, the journal removed");
      break;
    case State::kIncomplete:
      LogLine(what + ": not everything could be undone, the journal is kept for the next run");
      break;
  }
}

}  // namespace app
