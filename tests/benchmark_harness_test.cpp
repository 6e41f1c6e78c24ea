// The benchmarks' ratio rounds (benchmarks/harness.h): the figures a round
// reports from the seconds it measured.
#include <gtest/gtest.h>

#include "benchmarks/harness.h"

namespace {

// A took 3 s for 2 blocks of 100 items (15 ms an item), B 1 s for 2 blocks
// of 50 (10 ms an item): A is one and a half times B, in each layout.
TEST(RatioRounds, TheRatioIsAsTimePerItemOverBs)
{
    const RatioFigures f = ratio_figures({3.0, 6.0}, {1.0, 1.0}, 2, 100, 50);
    ASSERT_EQ(f.ratios.size(), 2u);
    EXPECT_DOUBLE_EQ(f.a_ns[0], 1.5e7);
    EXPECT_DOUBLE_EQ(f.b_ns[0], 1e7);
    EXPECT_DOUBLE_EQ(f.ratios[0], 1.5);
    EXPECT_DOUBLE_EQ(f.ratios[1], 3.0);
}

}  // namespace
