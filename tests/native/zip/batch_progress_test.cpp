/*
 * Feeds byte counts to a progress counter and checks the whole percentages it returns. Each table
 * row announces a total with Begin, passes its reports to Advance one by one and compares the
 * answers, which depend on the sum so far. A separate test uses one counter for two batches in a
 * row.
 */
#include "platform/zip/batch_progress.h"

#include <gtest/gtest.h>

#include <vector>

using platform::BatchProgress;

namespace {

struct ProgressCase {
  const char* what;
  int64_t total;
  std::vector<int64_t> reports;
  std::vector<int32_t> perCents;
};

class BatchProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(BatchProgressTest, PercentOfSumOverTotalRoundedDown) {
  const ProgressCase& c = GetParam();
  BatchProgress progress;
  progress.Begin(c.total);
  std::vector<int32_t> got;
  for (int64_t bytes : c.reports) got.push_back(progress.Advance(bytes));
  EXPECT_EQ(got, c.perCents);
  EXPECT_EQ(progress.TotalSize(), c.total);
}

// With a total of 2^62, a sum times 100 no longer fits in int64_t, so a plain sum * 100 / total
// would overflow in the row that uses it.
constexpr int64_t kHuge = int64_t{1} << 62;

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchProgressTest,
    testing::Values(
        ProgressCase{"even steps", 400, {100, 100, 100, 100}, {25, 50, 75, 100}},
        ProgressCase{"rounded down", 3, {1, 1, 1}, {33, 66, 100}},
        ProgressCase{"empty reports", 1000, {0, 999, 0, 1}, {0, 99, 99, 100}},
        ProgressCase{"no total", 0, {10, 20}, {0, 0}},
        ProgressCase{"negative total", -5, {10}, {0}},
        ProgressCase{"sum below zero", 100, {-10, 5}, {0, 0}},
        ProgressCase{"more than announced stops at 100", 100, {90, 90}, {90, 100}},
        ProgressCase{"totals beyond 32 bits", int64_t{1} << 40, {int64_t{1} << 39}, {50}},
        ProgressCase{"totals near the int64 limit", kHuge, {kHuge / 4, kHuge / 4}, {25, 50}},
        ProgressCase{"counts that would overflow", 100, {INT64_MAX, INT64_MAX}, {100, 100}}),
    [](const testing::TestParamInfo<ProgressCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(BatchProgress, BeginStartsTheSumOver) {
  BatchProgress progress;
  progress.Begin(100);
  progress.Advance(80);
  // The 80 bytes of the first batch must not count any more: 50 of 200 is 25, while a sum carried
  // over would give 130 of 200, or 65.
  progress.Begin(200);
  EXPECT_EQ(progress.Advance(50), 25);
}

}  // namespace
