/*
 * Checks how lines are built, bisected and intersected in long double arithmetic. Small helpers
 * make a line through two points, the perpendicular bisector of a segment, or a line record
 * written out directly. Nearly all comparisons are for exact equality, so the tests fix the order
 * and rounding of the operations as well as the geometry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "program.h"

using namespace program;

namespace {

LineRec Through(long double x1, long double y1, long double x2, long double y2) {
  LineRec L{};
  MakeLine(L, x1, y1, x2, y2);
  return L;
}

// The end points go in twice: the line through them gives the direction, but only the points can
// give the middle of the segment.
LineRec BisectorOf(long double x1, long double y1, long double x2, long double y2) {
  LineRec P{};
  Bisector(Through(x1, y1, x2, y2), P, x1, y1, x2, y2);
  return P;
}

LineRec Oblique(long double slope, long double intercept) { return LineRec{slope, intercept, 0, false, false}; }
// A horizontal line keeps its y in Intercept with slope 0, while a vertical one keeps its x in
// XConst.
LineRec Horizontal(long double y) { return LineRec{0, y, 0, true, false}; }
LineRec Vertical(long double x) { return LineRec{0, 0, x, false, true}; }

TEST(ProgramLines, MakeLine) {
  LineRec L = Through(0, 0, 0, 5);
  EXPECT_TRUE(L.Vertical && !L.Horizontal);
  EXPECT_EQ(L.XConst, 0.0L);
  L = Through(0, 0, 4, 0);
  EXPECT_TRUE(L.Horizontal && !L.Vertical);
  EXPECT_EQ(L.Intercept, 0.0L);
  L = Through(0, 0, 2, 3);
  EXPECT_TRUE(!L.Horizontal && !L.Vertical);
  EXPECT_EQ(L.Slope, 1.5L);
  EXPECT_EQ(L.Intercept, 0.0L);
  L = Through(1, 1, 1, 1);  // the vertical test comes first
  EXPECT_TRUE(L.Vertical && !L.Horizontal);
  EXPECT_EQ(L.XConst, 1.0L);
  // On paper the intercept is 0, but the slope 1/3 is rounded, so the expected value repeats the
  // calculation 1 - 3 * slope.
  L = Through(3, 1, 6, 2);  // intercept from the rounded slope
  const long double slope = 1.0L / 3.0L;
  EXPECT_EQ(L.Slope, slope);
  EXPECT_EQ(L.Intercept, 1.0L - 3.0L * slope);
}

TEST(ProgramLines, Bisector) {
  LineRec P = BisectorOf(0, 0, 0, 5);
  EXPECT_TRUE(P.Horizontal && !P.Vertical);
  EXPECT_EQ(P.Intercept, 2.5L);
  P = BisectorOf(0, 0, 4, 0);
  EXPECT_TRUE(P.Vertical && !P.Horizontal);
  EXPECT_EQ(P.XConst, 2.0L);
  // The segment has slope 1.5 and middle (1, 1.5), so the bisector has slope -1/1.5 and passes
  // through that middle.
  P = BisectorOf(0, 0, 2, 3);
  EXPECT_TRUE(!P.Horizontal && !P.Vertical);
  const long double slope = -1.0L / 1.5L;
  EXPECT_EQ(P.Slope, slope);
  EXPECT_EQ(P.Intercept, 1.5L - slope * 1.0L);
}

TEST(ProgramLines, IntersectObliqueWithVertical) {
  const LineRec oblique = BisectorOf(0, 0, 2, 3);
  const LineRec vertical = BisectorOf(0, 0, 4, 0);
  // At x = 2 the oblique bisector has y = -4/3 + 13/6 = 5/6. Both argument orders must give the
  // very same bits.
  const long double expectedY = 2.0L * oblique.Slope + oblique.Intercept;
  long double X, Y;
  Intersect(oblique, vertical, X, Y);
  EXPECT_EQ(X, 2.0L);
  EXPECT_EQ(Y, expectedY);
  Intersect(vertical, oblique, X, Y);
  EXPECT_EQ(X, 2.0L);
  EXPECT_EQ(Y, expectedY);
  EXPECT_NEAR(static_cast<double>(Y), 5.0 / 6.0, 1e-15);
}

TEST(ProgramLines, IntersectCases) {
  struct Case {
    const char* name;
    LineRec P1, P2;
    long double X, Y;
  };
  const Case cases[] = {
      {"horizontal, vertical", Horizontal(2.5L), Vertical(2), 2, 2.5L},
      {"vertical, horizontal", Vertical(2), Horizontal(2.5L), 2, 2.5L},
      {"two oblique", Oblique(1, 0), Oblique(-1, 2), 1, 1},
      {"horizontal, oblique", Horizontal(1), Oblique(-1, 1), -0.0L, 1},
      {"oblique, horizontal", Oblique(-1, 1), Horizontal(1), -0.0L, 1},
      {"vertical, oblique", Vertical(3), Oblique(0.5L, 1), 3, 2.5L},
  };
  for (const Case& c : cases) {
    // The 99s expose an output that Intersect fails to set.
    long double X = 99, Y = 99;
    Intersect(c.P1, c.P2, X, Y);
    EXPECT_EQ(X, c.X) << c.name;
    EXPECT_EQ(Y, c.Y) << c.name;
    // Equality treats -0.0 and 0.0 as the same, so the sign is compared separately. For y = 1 and
    // y = -x + 1, X is (1 - 1) / -1, which is negative zero.
    EXPECT_EQ(std::signbit(X), std::signbit(c.X)) << c.name;
  }
}

// Y first, then X from the stored Y, each bracket rounded on its own.
TEST(ProgramLines, ObliqueOrderOfOperations) {
  const long double k1 = 1.0L / 3.0L, b1 = 2.0L / 7.0L, k2 = -7.0L / 11.0L, b2 = 5.0L / 13.0L;
  // Putting x = (y - b1) / k1 into the second line gives Y = (b2 - k2 * b1 / k1) / (1 - k2 / k1).
  // The volatile variables make each step a stored result, so the compiler cannot fuse or reorder
  // them.
  volatile long double step = k2 * b1;
  step = step / k1;
  step = b2 - step;
  volatile long double under = k2 / k1;
  under = 1.0L - under;
  const long double Y = step / under;
  const long double X = (Y - b1) / k1;
  long double gotX, gotY;
  Intersect(Oblique(k1, b1), Oblique(k2, b2), gotX, gotY);
  EXPECT_EQ(gotY, Y);
  EXPECT_EQ(gotX, X);
}

}  // namespace
