#include <gtest/gtest.h>

#include <cmath>

#include "far_state.h"
#include "farcircle.h"
#include "farcircle_testing.h"

using namespace farcircle;

namespace {

// The sum of the squares is rounded to a double before the root: for an integer
// difference of 2^27 + 1 on both axes the exact sum 2^55 + 2^29 + 2 is not a double.
TEST(FarcircleDistanceRule, SumOfSquaresIsRoundedToDouble) {
  const long double side = 134217729;  // 2^27 + 1
  const long double exact_sum = 2 * side * side;
  const long double rounded_sum = static_cast<double>(exact_sum);
  ASSERT_NE(exact_sum, rounded_sum);
  ASSERT_NE(sqrtl(exact_sum), sqrtl(rounded_sum));
  EXPECT_EQ(distance(0, 0, side, side), sqrtl(rounded_sum));
  EXPECT_EQ(distance(side, side, 0, 0), sqrtl(rounded_sum));
}

// A difference that is not an integer goes through a double before it is squared.
TEST(FarcircleDistanceRule, DifferenceIsRoundedToDouble) {
  const long double third = 1.0L / 3;
  const long double wide = 1 - third;
  const double narrow = static_cast<double>(wide);
  ASSERT_NE(wide, static_cast<long double>(narrow));
  const long double square = static_cast<long double>(narrow) * narrow;
  EXPECT_EQ(distance(1, 0, third, 0), sqrtl(static_cast<double>(square)));
}

TEST(FarcircleDistanceRule, DifferencesOfExtremeCoordinatesAreExact) {
  // 2^32 - 1 apart: a 32-bit difference would wrap to -1.
  const long double span = 4294967295.0L;
  EXPECT_EQ(distance(-2147483648.0L, 0, 2147483647.0L, 0), sqrtl(static_cast<double>(span * span)));
}

TEST(FarcircleFarPair, PassesOneToFour) {
  const struct {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    long double first_x, first_y, second_x, second_y, length, centre_x, centre_y;
  } cases[] = {
      // The remembered points start at the origin, so one point pairs with it.
      {{{3, 4}}, 0, 0, 3, 4, 5, 1.5L, 2},
      {{{0, 0}}, 0, 0, 0, 0, 0, 0, 0},
      {{{0, 0}, {3, 4}}, 0, 0, 3, 4, 5, 1.5L, 2},
      // Pass 2 walks from (3, 0) to (0, 0), back, and on to (-2, 0).
      {{{0, 0}, {3, 0}, {-2, 0}}, 3, 0, -2, 0, 5, 0.5L, 0},
      {{{7, -1}, {7, -1}, {7, -1}}, 7, -1, 7, -1, 0, 7, -1},
  };
  for (const auto& c : cases) {
    FarState st = state_with(c.points);
    find_far_pair(st);
    EXPECT_EQ(st.xmax, c.first_x);
    EXPECT_EQ(st.ymax, c.first_y);
    EXPECT_EQ(st.xmax1, c.second_x);
    EXPECT_EQ(st.ymax1, c.second_y);
    EXPECT_EQ(st.amax, c.length);
    EXPECT_EQ(st.xsr, c.centre_x);
    EXPECT_EQ(st.ysr, c.centre_y);
  }
}

TEST(FarcircleFarPair, LastOfEqualDistancesWins) {
  const FarState st = state_with({{0, 0}, {2, 0}, {0, 2}});
  long double found_x = 0, found_y = 0, maximum = 0;
  const long double x0 = 0, y0 = 0;
  farthest_pass_literal(st, x0, y0, 1, maximum, found_x, found_y);
  EXPECT_EQ(found_x, 0);
  EXPECT_EQ(found_y, 2);
  EXPECT_EQ(maximum, 2);
}

// Pass 2 measures from its own destination. From (5, 0) it moves to (0, 0),
// from which (4, 4) lies farther than 5; from (5, 0) it would not.
TEST(FarcircleFarPair, PassTwoMeasuresFromWhereItMoved) {
  FarState st = state_with({{0, 0}, {4, 4}});
  st.xmax3 = 5, st.ymax3 = 0, st.amax = 5;
  farthest_pass_literal(st, st.xmax3, st.ymax3, 0, st.amax, st.xmax3, st.ymax3);
  EXPECT_EQ(st.xmax3, 4);
  EXPECT_EQ(st.ymax3, 4);
  EXPECT_EQ(st.amax, distance(0, 0, 4, 4));
}

TEST(FarcircleThreePointCircle, SharedYUsesElimination) {
  // P2 and P3 on one row: back-substitution would divide by zero.
  FarState st;
  st.xmax = 3, st.ymax = 0, st.xmax1 = 4, st.ymax1 = 4, st.xmax2 = 1, st.ymax2 = 4;
  three_point_circle(st);
  EXPECT_EQ(st.xsr, 2.5L);
  EXPECT_EQ(st.ysr, 2.25L);
  EXPECT_EQ(st.R, sqrtl(5.3125L));
}

TEST(FarcircleThreePointCircle, CollinearFallsBackToFarthestPairAsDiameter) {
  FarState st;
  st.xmax = 0, st.ymax = 0, st.xmax1 = 2, st.ymax1 = 0, st.xmax2 = 10, st.ymax2 = 0;
  three_point_circle(st);
  EXPECT_EQ(st.xsr, 5);
  EXPECT_EQ(st.ysr, 0);
  EXPECT_EQ(st.R, 5);
}

}  // namespace
