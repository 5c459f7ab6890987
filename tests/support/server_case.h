#pragma once
// What a case file of the scripted server (tests/server/cases/NAME.case)
// says in its "#:" lines, read alike by the native tests and by those under
// Wine, so that each expectation is written once, in the case file.
//
// One fetch of the case by the client:
//   #: expect code N          the status code the client reports (-1: none)
//   #: expect error TEXT      the fetch fails with this message (none: it succeeds)
//   #: expect stored TEXT     bytes given to the destination, appended in order
//   #: expect stored-fill COUNT TEXT   COUNT bytes of TEXT repeated, appended
//                             (none of either: nothing is stored)
//   #: expect stored-varies   how much arrives before the failure depends on
//                             the machine's timing: not compared
//   #: expect events TEXT     the progress events (see EventLog); an answer
//                             without end has too many to write out, and
//                             without this line they are not compared
// A download of the case, with its tries (DownloadArchive), where it ends
// otherwise than the one fetch:
//   #: download error TEXT    it fails with this message
//   #: download succeeds      it succeeds
//   #: download stored TEXT, #: download stored-fill COUNT TEXT
//                             the file it leaves, appended in order
// TEXT takes the escapes of the case files (\r \n \t \\ \xHH).
#include <string>
#include <vector>

namespace tests {

struct ServerCase {
  std::string name;
  // One fetch.
  int code = 0;
  bool hasCode = false;
  std::string error;  // "" when it succeeds
  std::string stored;
  bool storedVaries = false;
  std::string events;
  bool hasEvents = false;
  // A download with its tries: the fetch's own ending unless the
  // "#: download" lines say otherwise.
  std::string downloadError;  // "" when it succeeds
  std::string downloadStored;
  bool downloadStoredVaries = false;
  // Lines that could not be read, or the file itself.
  std::vector<std::string> faults;
};

// The folder of the case files, as this program names it.
std::string ServerCasesFolder();
// The case file NAME.case.
ServerCase ReadServerCase(const std::string& name);
// Every case file, in the order of their names.
std::vector<ServerCase> ReadServerCases();

}  // namespace tests
