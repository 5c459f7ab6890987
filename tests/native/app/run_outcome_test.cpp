// The exit code from how the run ended.
#include "app/run/run_outcome.h"

#include <gtest/gtest.h>

using app::kExitCancelled;
using app::kExitDataFailed;
using app::kExitInstalled;
using app::kExitProgramFailed;
using app::kExitShortcutFailed;
using app::RunOutcome;

namespace {

TEST(RunOutcome, EindeIsInstalledAndClosingEarlierIsCancelled) {
  RunOutcome outcome;
  // The argument tells whether the run ended on the Einde page; with nothing else recorded, it
  // alone decides the code.
  EXPECT_EQ(outcome.Code(true), kExitInstalled);
  EXPECT_EQ(outcome.Code(false), kExitCancelled);
}

TEST(RunOutcome, TheFirstFailureIsKept) {
  RunOutcome outcome;
  outcome.Failed(kExitDataFailed);
  // A later failure must not replace the code of the first.
  outcome.Failed(kExitShortcutFailed);
  EXPECT_EQ(outcome.Code(false), kExitDataFailed);
}

TEST(RunOutcome, CancelWinsOverFailures) {
  RunOutcome outcome;
  outcome.Cancelled();
  // Recorded after the cancel, yet it changes neither answer below.
  outcome.Failed(kExitProgramFailed);
  EXPECT_EQ(outcome.Code(false), kExitCancelled);
  EXPECT_EQ(outcome.Code(true), kExitCancelled);
}

TEST(RunOutcome, ARefusalPutRightNoLongerCounts) {
  RunOutcome outcome;
  outcome.Refused(kExitDataFailed);
  EXPECT_EQ(outcome.Code(false), kExitDataFailed);
  outcome.ClearRefusal();
  EXPECT_EQ(outcome.Code(false), kExitCancelled);
  // A refusal still standing counts only when the run is closed early; reaching Einde outweighs
  // it, unlike a part left out.
  outcome.Refused(kExitDataFailed);
  EXPECT_EQ(outcome.Code(true), kExitInstalled);
}

TEST(RunOutcome, APartLeftOutCountsOnTheEindePageToo) {
  RunOutcome outcome;
  outcome.LeftOut(kExitShortcutFailed);
  EXPECT_EQ(outcome.Code(true), kExitShortcutFailed);
  EXPECT_EQ(outcome.Code(false), kExitShortcutFailed);
  // A failure outranks the part left out, though recorded later; the cancel below outranks both.
  outcome.Failed(kExitDataFailed);
  EXPECT_EQ(outcome.Code(false), kExitDataFailed);
  outcome.Cancelled();
  EXPECT_EQ(outcome.Code(true), kExitCancelled);
}

}  // namespace
