#include <gtest/gtest.h>

#include <cmath>

#include "farcircle.h"

namespace {

// The sum of the squares is rounded to a double before the root: for an integer
// difference of 2^27 + 1 on both axes the exact sum 2^55 + 2^29 + 2 is not a double.
TEST(DistanceRule, SumOfSquaresIsRoundedToDouble) {
  const long double side = 134217729;  // 2^27 + 1
  const long double exact_sum = 2 * side * side;
  const long double rounded_sum = static_cast<double>(exact_sum);
  ASSERT_NE(exact_sum, rounded_sum);
  ASSERT_NE(sqrtl(exact_sum), sqrtl(rounded_sum));
  EXPECT_EQ(distance(0, 0, side, side), sqrtl(rounded_sum));
  EXPECT_EQ(distance(side, side, 0, 0), sqrtl(rounded_sum));
}

// A difference that is not an integer goes through a double before it is squared.
TEST(DistanceRule, DifferenceIsRoundedToDouble) {
  const long double third = 1.0L / 3;
  const long double wide = 1 - third;
  const double narrow = static_cast<double>(wide);
  ASSERT_NE(wide, static_cast<long double>(narrow));
  const long double square = static_cast<long double>(narrow) * narrow;
  EXPECT_EQ(distance(1, 0, third, 0), sqrtl(static_cast<double>(square)));
}

TEST(DistanceRule, DifferencesOfExtremeCoordinatesAreExact) {
  // 2^32 - 1 apart: a 32-bit difference would wrap to -1.
  const long double span = 4294967295.0L;
  EXPECT_EQ(distance(-2147483648.0L, 0, 2147483647.0L, 0), sqrtl(static_cast<double>(span * span)));
}

void set_points(std::vector<std::pair<int32_t, int32_t>> points) {
  x.clear();
  y.clear();
  for (auto [px, py] : points) {
    x.push_back(px);
    y.push_back(py);
  }
  num = static_cast<int32_t>(points.size());
  amax = xmax = ymax = xmax1 = ymax1 = xmax3 = ymax3 = 0;
}

TEST(FarPair, PassesOneToFour) {
  const struct {
    std::vector<std::pair<int32_t, int32_t>> points;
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
    set_points(c.points);
    find_far_pair();
    EXPECT_EQ(xmax, c.first_x);
    EXPECT_EQ(ymax, c.first_y);
    EXPECT_EQ(xmax1, c.second_x);
    EXPECT_EQ(ymax1, c.second_y);
    EXPECT_EQ(amax, c.length);
    EXPECT_EQ(xsr, c.centre_x);
    EXPECT_EQ(ysr, c.centre_y);
  }
}

TEST(FarPair, LastOfEqualDistancesWins) {
  set_points({{0, 0}, {2, 0}, {0, 2}});
  long double found_x = 0, found_y = 0, maximum = 0;
  const long double x0 = 0, y0 = 0;
  farthest_pass(x0, y0, 1, maximum, found_x, found_y);
  EXPECT_EQ(found_x, 0);
  EXPECT_EQ(found_y, 2);
  EXPECT_EQ(maximum, 2);
}

TEST(ThreePointCircle, SharedYUsesElimination) {
  // P2 and P3 on one row: back-substitution would divide by zero.
  xmax = 3, ymax = 0, xmax1 = 4, ymax1 = 4, xmax2 = 1, ymax2 = 4;
  three_point_circle();
  EXPECT_EQ(xsr, 2.5L);
  EXPECT_EQ(ysr, 2.25L);
  EXPECT_EQ(R, sqrtl(5.3125L));
}

TEST(ThreePointCircle, CollinearFallsBackToFarthestPairAsDiameter) {
  xmax = 0, ymax = 0, xmax1 = 2, ymax1 = 0, xmax2 = 10, ymax2 = 0;
  three_point_circle();
  EXPECT_EQ(xsr, 5);
  EXPECT_EQ(ysr, 0);
  EXPECT_EQ(R, 5);
}

}  // namespace
