/*
 * Checks that points are ordered by x and then by y, first for single comparisons and then for
 * whole sorts over the 1-based point table.
 */
#include <gtest/gtest.h>

#include "program.h"

using namespace program;

namespace {

using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

Pairs Sorted(const Pairs& input) {
  ProgramState S;
  S.Points.assign(1, PointRec{0, 0});
  for (auto [x, y] : input) S.Points.push_back(PointRec{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  S.Count = static_cast<std::int32_t>(input.size());
  SortPointsLiteral(S, 1, S.Count);
  Pairs result;
  for (std::int32_t i = 1; i <= S.Count; ++i) result.emplace_back(S.Points[i].x, S.Points[i].y);
  return result;
}

TEST(ProgramOrdering, CompareByXThenY) {
  EXPECT_EQ(ComparePoints({1, 9}, {2, 0}), -1);
  EXPECT_EQ(ComparePoints({2, 0}, {1, 9}), 1);
  EXPECT_EQ(ComparePoints({2, -1}, {2, 7}), -1);
  EXPECT_EQ(ComparePoints({2, 7}, {2, -1}), 1);
  EXPECT_EQ(ComparePoints({3, 3}, {3, 3}), 0);
  // The difference of these two x values does not fit 32 bits, so a comparison by plain
  // subtraction would give the wrong sign.
  EXPECT_EQ(ComparePoints({-2147483648, 0}, {2147483647, 0}), -1);
  EXPECT_EQ(ComparePoints({0, 2147483647}, {0, -2147483648}), 1);
}

// Equal points must all survive the sort, and the corner values of the 32-bit range must order
// like others.
TEST(ProgramOrdering, SortCases) {
  const std::int64_t lo = -2147483648, hi = 2147483647;
  struct Case {
    Pairs input, sorted;
  };
  const Case cases[] = {
      {{{0, 2}, {-1, 5}, {0, -5}}, {{-1, 5}, {0, -5}, {0, 2}}},
      {{{2, 7}, {2, -1}}, {{2, -1}, {2, 7}}},
      {{{4, 4}}, {{4, 4}}},
      {{{1, 1}, {0, 0}, {1, 1}, {-3, 2}, {0, 0}}, {{-3, 2}, {0, 0}, {0, 0}, {1, 1}, {1, 1}}},
      {{{hi, lo}, {lo, hi}, {lo, lo}, {hi, hi}}, {{lo, lo}, {lo, hi}, {hi, lo}, {hi, hi}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.input), c.sorted);
}

TEST(ProgramOrdering, LongRunsOfEqualPoints) {
  Pairs input;
  // The x values 0, 1 and 2 occur 1667, 1667 and 1666 times, which gives the sort long runs of
  // equal keys.
  for (int i = 0; i < 5000; ++i) input.emplace_back(i % 3, 0);
  const Pairs sorted = Sorted(input);
  // The expected x is i * 3 / 5000 in whole numbers: 0 up to index 1666, 1 up to 3333, then 2.
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i].first, static_cast<std::int64_t>(i * 3 / 5000));
}

}  // namespace
