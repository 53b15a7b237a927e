/*
 * Checks the literal hull insertion, the index step and the convexity check on hulls small enough
 * to verify exactly. Hulls are counterclockwise vertex lists, loaded with state_with_hull and read
 * back with current_hull. Tables give worked cases, including ones at the ends of the 32-bit
 * range. A random test then compares the growing hull with all points offered so far, using
 * 128-bit cross products and a separately computed convex hull as the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "hull_state.h"
#include "int128.h"

namespace {

struct InsertCase {
  const char* name;
  Points before;
  std::pair<std::int32_t, std::int32_t> point;
  // The index of the point in after, or -1 when the hull has to stay as it was.
  std::int32_t position;
  Points after;
};

// Hulls are compared as plain vectors, so the starting vertex matters as well as the cyclic order.
const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Points octagon{{7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}};
const Points segment{{0, 0}, {4, 0}};

TEST(StreamcircleInsertHullPoint, Cases) {
  // A new point replaces the vertices between the edges it sees. (0,-30) drops octagon vertices 6,
  // 7 and 0, the other five move down to 0 to 4, and the point lands at 5. An edge whose line
  // merely passes through the point is not seen, so (20,0) keeps (10,0) as a vertex with a
  // straight angle. On a two-point hull, collinear points are rejected even beyond the ends.
  const std::vector<InsertCase> cases{
      {"inside", square, {5, 5}, -1, square},
      {"on an edge", square, {10, 5}, -1, square},
      {"repeated vertex", square, {0, 0}, -1, square},
      {"on the first edge", square, {5, 0}, -1, square},
      {"one edge seen", square, {5, -5}, 1, {{0, 0}, {5, -5}, {10, 0}, {10, 10}, {0, 10}}},
      {"closing edge seen", square, {-10, 0}, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-10, 0}}},
      {"on an edge's extension", square, {20, 0}, 2, {{0, 0}, {10, 0}, {20, 0}, {10, 10}, {0, 10}}},
      {"closing and first edge", square, {-5, -5}, 0, {{-5, -5}, {10, 0}, {10, 10}, {0, 10}}},
      {"over the array end, b = 0",
       {{10, 0}, {10, 10}, {0, 10}, {0, 0}},
       {-5, -5},
       3,
       {{10, 0}, {10, 10}, {0, 10}, {-5, -5}}},
      {"over the array end, b = 1", octagon, {0, -30}, 5, {{10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {0, -30}}},
      {"chain inside the array", octagon, {0, 30}, 2, {{7, -7}, {10, 0}, {0, 30}, {-10, 0}, {-7, -7}, {0, -10}}},
      {"segment, between", segment, {2, 0}, -1, segment},
      {"segment, beyond the second", segment, {8, 0}, -1, segment},
      {"segment, beyond the first", segment, {-6, 0}, -1, segment},
      {"segment, repeat", segment, {4, 0}, -1, segment},
      {"segment, left", segment, {2, 1}, 2, {{0, 0}, {4, 0}, {2, 1}}},
      {"segment, right", segment, {2, -1}, 1, {{0, 0}, {2, -1}, {4, 0}}},
      {"full 32-bit range",
       {{-2147483647 - 1, -2147483647 - 1}, {2147483647, -2147483647 - 1}},
       {0, 2147483647},
       2,
       {{-2147483647 - 1, -2147483647 - 1}, {2147483647, -2147483647 - 1}, {0, 2147483647}}},
      // One unit off the line through two far corners: 64-bit products would overflow here.
      {"near-collinear, huge",
       {{-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647}},
       {2147483646, 2147483647},
       2,
       {{-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647}, {2147483646, 2147483647}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamState st = state_with_hull(c.before);
    EXPECT_EQ(insert_hull_point_literal(st, c.point.first, c.point.second), c.position);
    EXPECT_EQ(current_hull(st), c.after);
  }
}

TEST(StreamcircleNextIndex, WrapsAtHullSize) {
  const StreamState st = state_with_hull(square);
  EXPECT_EQ(next_index(st, 0), 1);
  EXPECT_EQ(next_index(st, 2), 3);
  EXPECT_EQ(next_index(st, 3), 0);
}

// Positive when p is left of the line from a to b, zero on it: (0,0), (4,0), (2,1) gives 4. The
// 64-bit parameters keep the differences from overflowing, and the 128-bit products are needed
// because a difference can reach 4294967295, whose square exceeds 64-bit range.
common::int128 cross(std::pair<std::int64_t, std::int64_t> a, std::pair<std::int64_t, std::int64_t> b,
                     std::pair<std::int64_t, std::int64_t> p) {
  return common::int128{b.first - a.first} * (p.second - a.second) -
         common::int128{b.second - a.second} * (p.first - a.first);
}

// The strict corners of the convex hull of the points (monotone chain).
Points corners(Points points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  Points chain(2 * points.size());
  std::size_t k = 0;
  // Builds the lower chain. Popping on zero as well as on right turns removes points inside a
  // straight edge: (5,0) goes once (10,0) follows (0,0), (5,0).
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(chain[k - 2], chain[k - 1], points[i]) <= 0) --k;
    chain[k++] = points[i];
  }
  // The way back starts at the last point but one, as the last already ends the lower chain. The
  // bound in lower stops the pops from eating into that chain. The input must not be empty, or
  // size() - 1 would wrap.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(chain[k - 2], chain[k - 1], points[i]) <= 0) --k;
    chain[k++] = points[i];
  }
  // The upper chain ends on the point the lower one began with, so the final entry is dropped.
  chain.resize(k - 1);
  return chain;
}

// After every insertion of random points the hull is counterclockwise, has no
// repeated vertex, contains every point offered and keeps every strict corner.
TEST(StreamcircleInsertHullPoint, RandomPointsKeepAConvexHullOfAll) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    // tiny ranges give many collinear and repeated points; the last one overflows 64-bit products
    const int ranges[] = {3, 20, 1000, 2147483647};
    int range = ranges[round % 4];
    std::uniform_int_distribution<int> coordinate(-range, range);
    // A counterclockwise triangle keeps the offered points from ever being all collinear. With 60
    // insertions the hull has at most 63 vertices, well within test_capacity.
    Points offered{{0, 0}, {1, 0}, {0, 1}};
    StreamState st = state_with_hull(offered);
    for (int n = 0; n < 60; ++n) {
      std::pair<std::int32_t, std::int32_t> p{coordinate(random), coordinate(random)};
      Points before = current_hull(st);
      std::int32_t position = insert_hull_point_literal(st, p.first, p.second);
      offered.push_back(p);
      Points hull = current_hull(st);
      if (position < 0) {
        ASSERT_EQ(hull, before);
      } else {
        ASSERT_EQ(hull[position], p);
      }
      for (std::size_t i = 0; i < hull.size(); ++i) {
        auto a = hull[i];
        auto b = hull[(i + 1) % hull.size()];
        // Without this, two equal neighbours would pass unnoticed, since the cross product is then
        // zero for all points.
        ASSERT_NE(a, b);
        // No offered point may lie right of any edge, which tests orientation and containment
        // together. Zero is allowed for points on an edge and for straight angles.
        for (const auto& q : offered) ASSERT_GE(cross(a, b, q), 0) << "point right of a hull edge";
      }
      // The hull may hold extra vertices on straight angles, so the reference corners have to be
      // among its vertices but need not be all of them.
      for (const auto& corner : corners(offered)) {
        bool is_vertex = false;
        for (const auto& v : hull) is_vertex |= v == corner;
        ASSERT_TRUE(is_vertex) << corner.first << " " << corner.second;
      }
    }
  }
}

struct ConvexCase {
  const char* name;
  Points hull;
  bool convex;
};

// The self-check that runs after every hull update in checked builds.
TEST(StreamcircleHullIsConvex, Cases) {
  // Local turns alone do not decide these cases. The octagon visited in steps of three turns left
  // at each vertex yet circles its centre three times. Going straight on along a line is accepted,
  // while turning back on it is not, although both have a zero cross product.
  const std::vector<ConvexCase> cases{
      {"counterclockwise square", square, true},
      {"a vertex on a straight angle", {{0, 0}, {10, 0}, {20, 0}, {10, 10}, {0, 10}}, true},
      {"a segment", segment, true},
      {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false},
      {"a reflex vertex", {{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}}, false},
      {"turning back on a line", {{0, 0}, {10, 0}, {5, 0}, {0, 10}}, false},
      {"a repeated vertex", {{0, 0}, {10, 0}, {10, 0}, {0, 10}}, false},
      {"round three times", {{7, -7}, {0, 10}, {-7, -7}, {10, 0}, {-7, 7}, {0, -10}, {7, 7}, {-10, 0}}, false},
      // 64-bit products would overflow on these turns
      {"huge, one unit off the line",
       {{-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647}, {2147483646, 2147483647}},
       true},
      {"huge, one unit clockwise",
       {{-2147483647 - 1, -2147483647 - 1}, {2147483646, 2147483647}, {2147483647, 2147483647}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hull_is_convex(state_with_hull(c.hull)), c.convex);
  }
}

}  // namespace
