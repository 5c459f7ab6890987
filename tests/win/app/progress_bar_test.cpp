#include "app/window/progress_bar.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <utility>
#include <vector>

namespace {

class ProgressBarFollowerTest : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    follower_.bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", 0, 0, 0, 100, 10, HWND_MESSAGE,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(follower_.bar, nullptr);
    SendMessageW(follower_.bar, PBM_SETRANGE32, 0, 100);
  }
  void TearDown() override { DestroyWindow(follower_.bar); }

  LRESULT Position() const { return SendMessageW(follower_.bar, PBM_GETPOS, 0, 0); }
  LRESULT Maximum() const { return SendMessageW(follower_.bar, PBM_GETRANGE, FALSE, 0); }

  app::ProgressBarFollower follower_;
};

// A body of announced length sets the range; one of unknown length leaves
// the range of the one before. Each answer's end puts the bar back at 0.
TEST_F(ProgressBarFollowerTest, DownloadSetsTheRangeOnlyForAnAnnouncedLength) {
  follower_.FetchLength(5000);
  follower_.FetchProgress(1200);
  EXPECT_EQ(Maximum(), 5000);
  EXPECT_EQ(Position(), 1200);
  follower_.FetchBodyEnded();
  EXPECT_EQ(Position(), 0);
  for (int32_t unknown : {0, -1}) {
    follower_.FetchLength(unknown);
    EXPECT_EQ(Maximum(), 5000) << unknown;
  }
}

// The unpacking moves the position in per cent and leaves the range as the
// download left it.
TEST_F(ProgressBarFollowerTest, UnpackingSetsThePositionAndLeavesTheRange) {
  SendMessageW(follower_.bar, PBM_SETRANGE32, 0, 5000);  // as a download of 5000 bytes leaves it
  for (int32_t perCent : {101, 0, 42, 100, 101}) {
    follower_.UnpackProgress(perCent);
    EXPECT_EQ(Position(), perCent);
  }
  EXPECT_EQ(SendMessageW(follower_.bar, PBM_GETRANGE, TRUE, 0), 0);  // low limit
  EXPECT_EQ(Maximum(), 5000);
}

}  // namespace
