#pragma once
// The two installation steps behind Next: what they fetch, check, unpack and
// write, and how each ended. They change no page: the page flow shows the
// page each outcome leads to and the message that goes with it.
#include <functional>
#include <optional>
#include <string>

#include "app/steps/step_result.h"
#include "platform/http/http_client.h"
#include "platform/zip/zip_extractor.h"
#include "shortcut/shell_link.h"
#include "transfer/archive_road.h"
#include "transfer/engine_payload.h"
#include "transfer/step_journal.h"

namespace app {

// The window's components the steps work with.
struct StepComponents {
  platform::HttpClient& http;
  platform::ZipExtractor& zip;
  const transfer::EmbeddedData& engine;
  // Follows the archives beside the log: the window's progress bar.
  transfer::ArchiveEvents& progress;
  // True once the user has given up: a download then tries no more.
  std::function<bool()> givenUp;
};

// The shell's desktop folder. Wine always reports one; the project's own
// test builds let a scenario stand in for a shell that reports another, or
// none (E2E_SHELL_DESKTOP, empty for none).
std::string ShellDesktop();

// The data page's choice: a new data set below folder, or the existing one
// in folder. folder ends with a backslash.
struct DataChoiceMade {
  bool newDataSet = true;
  std::string folder;
};

// Why the data step refuses data.folder, as the message it shows; nothing
// when it takes it. An existing data set must lie in the folder itself; a
// new one's names must fit below it.
std::optional<std::string> DataLocationRefusal(const DataChoiceMade& data);

// The engine written into installFolder, main.zip and upgrade.zip fetched,
// checked and unpacked there. A failure ends the installation. First, a
// silent run, which has no one to choose again, checks the data location
// (kAbort with the refusal when the data step would refuse it). Then files
// below installFolder (the data set that data names left out) that another
// program holds are named to the user until they are free; Cancel there
// leaves everything as it was (kStay). installFolder ends with a
// backslash.
StepResult InstallProgram(const StepComponents& parts, const std::string& installFolder,
                          const DataChoiceMade& data);

// A new data set (data.zip) unpacked into data.folder + "DATA\", or an
// existing one there checked. A location refused, an existing data set
// that may not be replaced, or one that another program still holds and
// the user does not close, leaves the choice to the user again (kStay); a
// failed download or unpacking ends the installation.
StepResult InstallData(const StepComponents& parts, const std::string& installFolder,
                       const DataChoiceMade& data);

// The desktop shortcut to the program, after the data step however that
// ended. A failure is not the step's to report: it raises, for the default
// error display, with the outcome recorded.
void InstallShortcut(shortcut::TShellLink& link, const std::string& installFolder);

}  // namespace app
