#include <gtest/gtest.h>

#include "point_files.h"

namespace {

struct HullCase {
  const char* name;
  std::string file;
  std::vector<std::int32_t> hull;  // entries 1 to hull_count
};

std::vector<std::int32_t> hull_entries(const WrapState& st) {
  return std::vector<std::int32_t>(st.hull.begin() + 1, st.hull.begin() + 1 + st.hull_count);
}

TEST(WrapcircleWrapHull, PositionLists) {
  const HullCase cases[] = {
      {"square", "4\r\n0 0\r\n2 0\r\n2 2\r\n0 2\r\n", {1, 2, 3, 4, 1}},
      {"triangle", "3\r\n0 0\r\n4 0\r\n2 3\r\n", {1, 2, 3, 1}},
      {"repeated corner: the later copy", "4\r\n0 0\r\n4 0\r\n4 0\r\n2 3\r\n", {1, 3, 4, 1}},
      {"collinear: the middle point is replaced", "3\r\n0 0\r\n1 0\r\n2 0\r\n", {1, 3, 1}},
      {"two points on a row", "2\r\n1 1\r\n5 1\r\n", {1, 2, 1}},
      {"two points on a column", "2\r\n0 0\r\n0 5\r\n", {1, 2, 1}},
      {"all points equal", "3\r\n4 4\r\n4 4\r\n4 4\r\n", {1}},
      {"a point inside", "4\r\n0 0\r\n4 0\r\n1 1\r\n2 3\r\n", {1, 2, 4, 1}},
      {"equal lowest points: entry 1 the first, the closing entry the last",
       "4\r\n0 0\r\n4 0\r\n2 3\r\n0 0\r\n",
       {1, 2, 3, 4}},
      // A first step with a cosine of exactly -1 still adds an entry; without
      // that the lowest point left the list.
      {"first step with cosine -1", "2\r\n0 0\r\n-1 1e-15\r\n", {1, 2, 1}},
      // From (0, 1) the best step leads back to (1, 1): passed over, so the
      // walk ends instead of looping.
      {"no step back", "4\r\n0 0\r\n1 1\r\n-1000 1.000000000000001\r\n0 1\r\n", {1, 2, 3, 1}},
      // Rounding makes the collinear point a vertex: more entries than points.
      {"collinear, rounded apart", "3\r\n0 -5\r\n4 3\r\n3 1\r\n", {1, 3, 2, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WrapState st = load_points(c.file);
    wrap_hull(st);
    EXPECT_EQ(hull_entries(st), c.hull);
  }
}

// The self-check after the wrap (these tests run with it compiled in).
TEST(WrapcircleWrapHull, HullHoldsEveryPoint) {
  WrapState st = load_points("5\r\n0 0\r\n2 0\r\n2 2\r\n0 2\r\n1 1\r\n");
  wrap_hull(st);
  EXPECT_TRUE(hull_holds_every_point(st));
  st.hull.erase(st.hull.begin() + 3);  // a corner left out
  --st.hull_count;
  EXPECT_FALSE(hull_holds_every_point(st));
}

// From (0, 0) the directions to (2, 5e-12) and (1, 1e-11) have cosines that
// both round to 1, so the step takes the later point, and (2, 5e-12) lies
// below its row from then on: the wrap leaves it outside, far from the list,
// and the self-check accepts that as the rounding it is.
TEST(WrapcircleWrapHull, RoundedCosinesCanLeaveAPointOut) {
  WrapState st = load_points("5\r\n0 0\r\n2 5e-12\r\n1 1e-11\r\n1 1\r\n0 1\r\n");
  wrap_hull(st);
  EXPECT_EQ(hull_entries(st), (std::vector<std::int32_t>{1, 3, 4, 5, 1}));
  EXPECT_TRUE(hull_holds_every_point(st));
}

TEST(WrapcircleWrapHull, Cosines) {
  const ExtPoint c{1, 1};
  EXPECT_EQ(up_cosine(c, {4, 5}), 3.0L / 5.0L);
  EXPECT_EQ(down_cosine(c, {4, 5}), -3.0L / 5.0L);
  EXPECT_EQ(up_cosine(c, {-2, 1}), -1.0L);
  EXPECT_EQ(down_cosine(c, {-2, 1}), 1.0L);
  EXPECT_EQ(up_cosine(c, {1, 9}), 0.0L);
}

}  // namespace
