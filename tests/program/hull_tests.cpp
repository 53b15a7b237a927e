/*
 * Checks the convex hull on small integer point sets whose corners can be worked out by hand. Load
 * builds a program state with points numbered from 1, HullOf sorts, builds and converts in that
 * order, and the tests compare the resulting corners or look at the state left behind. The cross
 * product has its own test, since its sign tells a left turn from a right one and its value has to
 * be exact.
 */
#include <gtest/gtest.h>

#include "int128.h"
#include "program.h"

using namespace program;

namespace {

using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Point 0 is a filler, so the first pair lands at index 1 and Count is also the index of the last
// point. Coordinates must fit 32 bits, or the casts change them.
ProgramState Load(const Pairs& input) {
  ProgramState S;
  S.Points.assign(1, PointRec{0, 0});
  for (auto [x, y] : input) S.Points.push_back(PointRec{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  S.Count = static_cast<std::int32_t>(input.size());
  return S;
}

// The self-checks of the hull run in these tests: it holds every point and is convex.
Pairs HullOf(ProgramState& S) {
  SortPointsLiteral(S, 1, S.Count);
  // The count that BuildHull returns has to be stored before ConvertHull runs, because ConvertHull
  // is given nothing but S.
  S.HullCount = BuildHull(S);
  ConvertHull(S);
  Pairs vertices;
  for (std::int32_t k = 1; k <= S.HullCount; ++k)
    vertices.emplace_back(static_cast<std::int64_t>(S.HullPoints[k].x), static_cast<std::int64_t>(S.HullPoints[k].y));
  return vertices;
}

Pairs HullOf(const Pairs& input) {
  ProgramState S = Load(input);
  return HullOf(S);
}

TEST(ProgramHull, CrossSignsAndExactness) {
  ProgramState S = Load({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}});
  // A left turn is positive: (0,0), (1,0), (0,1) gives 1*1 - 0*0 = 1. Swapping the last two points
  // flips the sign.
  EXPECT_TRUE(Cross(S, 1, 2, 3) == 1);
  EXPECT_TRUE(Cross(S, 1, 3, 2) == -1);
  EXPECT_TRUE(Cross(S, 1, 4, 5) == 0);
  // Both sides are 2m = 2147483646 long, and the square of that still fits a signed 64-bit
  // integer.
  const std::int64_t m = 1073741823;
  S = Load({{-m, -m}, {m, -m}, {-m, m}});
  EXPECT_TRUE(Cross(S, 1, 2, 3) == 4611686009837453316);
  // Beyond 2^30 the value no longer fits 64 bits but stays exact.
  const std::int64_t lo = -2147483648, hi = 2147483647;
  S = Load({{lo, lo}, {hi, lo}, {lo, hi}});
  const common::int128 side = static_cast<common::int128>(hi) - lo;
  EXPECT_TRUE(Cross(S, 1, 2, 3) == side * side);
}

TEST(ProgramHull, Cases) {
  struct Case {
    const char* name;
    Pairs input, vertices;
  };
  // Vertices are expected clockwise from the leftmost point, the lower one on a tie, so the upper
  // chain comes before the lower. Points inside an edge are dropped, yet three coincident points
  // still give two vertices.
  const Case cases[] = {
      {"upper triangle", {{0, 0}, {1, 1}, {2, 0}}, {{0, 0}, {1, 1}, {2, 0}}},
      {"lower triangle", {{0, 0}, {1, -1}, {2, 0}}, {{0, 0}, {2, 0}, {1, -1}}},
      {"square, inner point", {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {2, 2}}, {{0, 0}, {0, 5}, {5, 5}, {5, 0}}},
      {"square, edge point", {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 2}}, {{0, 0}, {0, 5}, {5, 5}, {5, 0}}},
      {"duplicate first point", {{0, 0}, {0, 0}, {4, 0}, {0, 4}}, {{0, 0}, {0, 4}, {4, 0}}},
      {"vertical left edge", {{0, 0}, {0, 5}, {3, 1}}, {{0, 0}, {0, 5}, {3, 1}}},
      {"two with largest x", {{0, 0}, {10, 0}, {10, 5}, {5, 8}}, {{0, 0}, {5, 8}, {10, 5}, {10, 0}}},
      // The point (2, 2) on the last upper edge must not push (4, 4) off the hull.
      {"point on last upper edge", {{0, 0}, {2, 2}, {4, 4}, {1, -3}}, {{0, 0}, {4, 4}, {1, -3}}},
      {"several on last upper edge", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {1, -3}}, {{0, 0}, {4, 4}, {1, -3}}},
      {"duplicates of the last point", {{0, 0}, {5, 10}, {10, 0}, {10, 0}}, {{0, 0}, {5, 10}, {10, 0}}},
      {"one point", {{7, -3}}, {{7, -3}}},
      {"two points", {{3, 4}, {0, 0}}, {{0, 0}, {3, 4}}},
      {"collinear", {{2, 2}, {0, 0}, {1, 1}, {3, 3}}, {{0, 0}, {3, 3}}},
      {"vertical collinear", {{0, 2}, {0, -1}, {0, 7}}, {{0, -1}, {0, 7}}},
      {"coincident", {{5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {5, 5}}},
      {"collinear with duplicates", {{0, 0}, {5, 5}, {5, 5}, {0, 0}, {2, 2}}, {{0, 0}, {5, 5}}},
  };
  for (const Case& c : cases) EXPECT_EQ(HullOf(c.input), c.vertices) << c.name;
}

TEST(ProgramHull, StackHoldsTheClosedRing) {
  ProgramState S = Load({{0, 0}, {0, 5}, {5, 5}, {5, 0}, {2, 2}});
  HullOf(S);
  // Four corners plus the first one again make five entries. Entries are indices into the sorted
  // points, so (0, 0) appears as 1 at both ends.
  EXPECT_EQ(S.Top, 5);
  EXPECT_EQ(S.HullStack[1], 1);
  EXPECT_EQ(S.HullStack[S.Top], 1);
}

// The table holds the hull and nothing beyond it: there is no rest to leave at zero.
TEST(ProgramHull, ConvertSizesTheTableByTheHull) {
  ProgramState S = Load({{1, 1}, {9, 9}, {3, 4}, {5, 5}, {6, 2}});
  HullOf(S);
  // Here (5, 5) lies inside, which leaves four hull points out of five. Were the counts equal, a
  // table sized by Count would pass too.
  ASSERT_LT(S.HullCount, S.Count);
  EXPECT_EQ(S.HullPoints.size(), static_cast<std::size_t>(S.HullCount) + 1);
  EXPECT_EQ(S.HullPoints[0].x, 0);
  EXPECT_EQ(S.HullPoints[0].y, 0);
}

}  // namespace
