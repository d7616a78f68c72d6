#include <gtest/gtest.h>

#include <vector>

#include "framework/ProgressBar.h"

namespace zel::fw {
namespace {

std::vector<int> Positions(int low, int high, int step, int steps) {
  ProgressBar bar;
  bar.SetRange(low, high);
  bar.SetStep(step);
  std::vector<int> seen;
  for (int i = 0; i < steps; ++i) {
    bar.StepIt();
    seen.push_back(bar.Position());
  }
  return seen;
}

TEST(ProgressBarTest, StepsThroughTheRangeAndStartsOverPastItsEnd) {
  EXPECT_EQ(Positions(0, 3, 1, 3), (std::vector<int>{1, 2, 3}));
  // The upgrades set 0..1 and step once per plug-in: full after the first, then round again.
  EXPECT_EQ(Positions(0, 1, 1, 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(Positions(0, 10, 4, 4), (std::vector<int>{4, 8, 2, 6}));
  EXPECT_EQ(Positions(5, 5, 1, 2), (std::vector<int>{5, 5}));
}

TEST(ProgressBarTest, StartsAtZeroToHundredWithStepTenAndKeepsThePositionInANewRange) {
  ProgressBar bar;
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 10);
  bar.SetRange(0, 5);
  EXPECT_EQ(bar.Position(), 5);
  bar.SetRange(20, 30);
  EXPECT_EQ(bar.Position(), 20);
}

} // namespace
} // namespace zel::fw
