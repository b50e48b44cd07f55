/*
 * Checks the percentiles, the over-budget count and the text of a frame time summary, including
 * those for one frame and for none.
 */
#include "platform/core/FrameStats.h"

#include <gtest/gtest.h>

namespace rc::testing {
namespace {

TEST(FrameStatsTest, PercentilesAreNearestRankAndOverBudgetCountsLongerFrames) {
  FrameStats stats;
  // Added longest first, so the summary has to order them. With 16.7 ms in 17th place, rank k
  // above it holds k-1 ms: p50 is rank ceil(50.5) = 51, so 50 ms, and p99 is rank 100, so 99 ms.
  for (int ms = 100; ms >= 1; --ms) stats.add(ms / 1000.0);
  stats.add(0.0167);  // exactly the budget: not over it
  const FrameStats::Summary s = stats.summary(0.0167);
  EXPECT_EQ(s.frames, 101u);
  EXPECT_NEAR(s.p50, 0.050, 1e-6);
  EXPECT_NEAR(s.p90, 0.090, 1e-6);
  EXPECT_NEAR(s.p99, 0.099, 1e-6);
  EXPECT_NEAR(s.worst, 0.100, 1e-6);
  EXPECT_EQ(s.overBudget, 84u);  // 17..100 ms
  EXPECT_EQ(FrameStats::describe(s, 0.0167),
            "frame times over 101 frames: p50 50.00 ms, p90 90.00 ms, p99 99.00 ms, worst 100.00 ms; 84 over the 16.7 ms budget");
}

TEST(FrameStatsTest, OneFrameIsEveryPercentileAndNoFramesReadAsZero) {
  FrameStats one;
  one.add(0.004);
  const FrameStats::Summary s = one.summary(1.0 / 60.0);
  EXPECT_FLOAT_EQ(static_cast<float>(s.p50), 0.004f);
  EXPECT_FLOAT_EQ(static_cast<float>(s.worst), 0.004f);
  EXPECT_EQ(s.overBudget, 0u);
  EXPECT_EQ(FrameStats().summary(1.0 / 60.0).frames, 0u);
}

}  // namespace
}  // namespace rc::testing
