#pragma once
// Faults on purpose, for the project's own tests of what a failure or a
// killed process in the middle of an archive leaves: compiled in only when
// the build defines ENGINE_FAULT_POINTS (the test and demo builds), inert
// everywhere else. The environment variable E2E_ENGINE_FAULT, read when a
// batch begins, says which:
//
//   fail-after=N   the (N+1)-th file is not written: "Cannot write <file>"
//                  (DZ_E_WRITE), as a full or failing disk gives
//   end-after=N    the process ends at once, without a word, as soon as the
//                  N-th file is in its place (Windows only: as the task
//                  manager or a power cut ends it)
//
// either followed by "@NAME" to fault only the batch of the archive whose
// file is called NAME (upper and lower case alike), as in
// "fail-after=1@upgrade.zip".
#include <string>

namespace engine {

class FaultPoint {
 public:
  // For the batch that unpacks the archive at archivePath.
  explicit FaultPoint(const std::string& archivePath);
  // Before a file of the batch is written at target.
  void BeforeFile(const std::string& target);
  // After a file of the batch has taken its place.
  void FilePlaced();

 private:
  enum class Kind { kNone, kFailAfter, kEndAfter };
  Kind kind_ = Kind::kNone;
  long after_ = 0;
  long placed_ = 0;
};

}  // namespace engine
