#pragma once
// The setup log: one line per event, in UTF-8, each with its local time,
// written through to the file as it happens so a run that is killed still
// leaves its lines. A log that cannot be written never stops the
// installation: its lines are then dropped.
#include <string>
#include <string_view>

namespace app {

// "%TEMP%\Molvenar Setup YYYY-MM-DD HHMMSS.log" for this moment.
std::string DefaultLogPath();

// Opens `path` (UTF-8) for appending; false when it cannot be opened, and
// the run goes on without a log.
bool OpenSetupLog(const std::string& path);
void CloseSetupLog();
// The open log's path as given to OpenSetupLog; empty when none is open.
// This run holds it, so no search for files in use counts it.
const std::string& SetupLogPath();

// "YYYY-MM-DD HH:MM:SS.mmm " + text. A line break inside the text, as a
// message box shows one, is written as "↵" so the event keeps one line.
void LogLine(std::string_view text);

}  // namespace app
