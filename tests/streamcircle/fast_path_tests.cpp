// The hull update and circle repair that the run uses against their literal
// forms, point by point, on random and adversarial point sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "hull_state.h"
#include "lattice_circle.h"

namespace {

using Point = std::pair<std::int32_t, std::int32_t>;

// Written as a subtraction because 2147483648 does not fit an int, and the minus sign is applied
// only after the literal has its type.
constexpr std::int32_t int32_min = -2147483647 - 1;
constexpr std::int32_t int32_max = 2147483647;

// The coordinates are left uninitialised. The caller must write the vertices and hull_size before
// anything reads the hull.
StreamState empty_state(std::size_t capacity) {
  StreamState st;
  st.hull_x.reset(new std::int32_t[capacity]);
  st.hull_y.reset(new std::int32_t[capacity]);
  return st;
}

// Runs the polygon phase twice, literally and fast, from the first three
// points that are not collinear, comparing after every point.
void expect_same_runs(const std::vector<Point>& points) {
  // Each point enters the hull at most once, so this capacity cannot be exceeded even when every
  // point becomes a vertex.
  StreamState literal = empty_state(points.size() + 3);
  StreamState fast = empty_state(points.size() + 3);
  std::size_t next = 0;
  // The segment phase's hull: two distinct points, then the first point off their line.
  Points start;
  // The increment runs before the size is tested again, so next is already past the point that
  // completed the triangle, and the main loop below starts at the first unused point.
  for (; next < points.size() && start.size() < 3; ++next) {
    const Point p = points[next];
    if (start.size() < 2) {
      if (start.empty() || start[0] != p) start.push_back(p);
      continue;
    }
    // The trial state is built anew for each candidate. A point on the segment's line returns -1
    // and start keeps its two points. A point off the line gives three vertices in
    // counterclockwise order: for (0,0), (4,0) the point (2,-1) goes between them, while (2,1)
    // goes last.
    StreamState segment = state_with_hull(start);
    if (insert_hull_point_literal(segment, p.first, p.second) >= 0) start = current_hull(segment);
  }
  // Sequences whose points all coincide or lie on one line never reach the polygon phase, so there
  // is nothing to compare.
  if (start.size() < 3) return;
  // Both states get their first circle from the literal repair. They start with the same bits, and
  // a later difference can only come from the fast functions.
  for (StreamState* st : {&literal, &fast}) {
    st->hull_size = 3;
    for (int i = 0; i < 3; ++i) st->hull_x[i] = start[i].first, st->hull_y[i] = start[i].second;
    repair_circle_literal(*st, 2);
  }
  for (; next < points.size(); ++next) {
    const auto [x, y] = points[next];
    const std::int32_t literal_position = insert_hull_point_literal(literal, x, y);
    const std::int32_t fast_position = insert_hull_point(fast, x, y);
    ASSERT_EQ(fast_position, literal_position) << "point " << next << ": " << x << " " << y;
    ASSERT_EQ(fast.hull_size, literal.hull_size);
    // Only the first hull_size entries are compared, as those behind them may be uninitialised or
    // left over. The vertices must agree index by index, so the same polygon started at another
    // vertex counts as a difference.
    ASSERT_TRUE(std::equal(fast.hull_x.get(), fast.hull_x.get() + fast.hull_size, literal.hull_x.get()));
    ASSERT_TRUE(std::equal(fast.hull_y.get(), fast.hull_y.get() + fast.hull_size, literal.hull_y.get()));
    // One test serves both states, because the previous round has shown their centre and radius to
    // be identical. The comparison is strict: a new vertex exactly on the circle causes no repair.
    if (literal_position >= 0 && squared_distance_from_centre(literal, x, y) > literal.radius_sq) {
      repair_circle_literal(literal, literal_position);
      repair_circle(fast, fast_position);
    }
    // Same bits: the text written from them is then the same.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.centre_x), std::bit_cast<std::uint64_t>(literal.centre_x));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.centre_y), std::bit_cast<std::uint64_t>(literal.centre_y));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.radius_sq), std::bit_cast<std::uint64_t>(literal.radius_sq));
  }
}

std::vector<Point> random_points(std::mt19937_64& random, int count, std::int64_t range) {
  // Drawn in 64 bits because the largest range used, 2147483648, does not fit an int32. It lets
  // int32_min occur, and the clamp below turns the one value too large, +2147483648, into
  // int32_max.
  std::uniform_int_distribution<std::int64_t> coordinate(-range, range);
  std::vector<Point> points;
  for (int i = 0; i < count; ++i)
    points.emplace_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(coordinate(random), int32_min, int32_max)),
                        static_cast<std::int32_t>(std::clamp<std::int64_t>(coordinate(random), int32_min, int32_max)));
  return points;
}

// Rounded points of a circle: nearly every one is a hull vertex.
std::vector<Point> circle_points(std::mt19937_64& random, int count, double radius) {
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) {
    const double a = angle(random);
    // The cast needs radius to stay within the int32 range. The largest one used, 2147483000, is
    // 647 below the maximum, which leaves room for rounding.
    points.emplace_back(static_cast<std::int32_t>(std::lround(radius * std::cos(a))),
                        static_cast<std::int32_t>(std::lround(radius * std::sin(a))));
  }
  return points;
}

// Every integer point of x² + y² = r²: exact circles with many vertices.
std::vector<Point> lattice_circle_of_radius(std::int64_t r) {
  std::vector<Point> points;
  for (const auto& [x, y] : lattice_circle(r * r))
    points.emplace_back(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return points;
}

// Points on the hull's edges, their lines and their vertices again: the
// boundary cases and the straight angles.
std::vector<Point> with_boundary_points(std::mt19937_64& random, std::vector<Point> points) {
  std::vector<Point> more;
  // Starting at 1 keeps random() % i defined and draws a and b from the points before i. The first
  // point therefore appears only through such draws, and an empty input gives an empty result.
  for (std::size_t i = 1; i < points.size(); ++i) {
    more.push_back(points[i]);
    const Point a = points[random() % i];
    const Point b = points[random() % i];
    more.push_back(a);                                                   // a repeat
    // k runs from -2 to 2. For a = (0,0) and b = (4,0), 0 and 1 repeat a and b, 2 gives (8,0)
    // beyond b, and -1 gives (-4,0) beyond a.
    const std::int64_t k = static_cast<std::int64_t>(random() % 5) - 2;  // on the line a b, or beyond
    const std::int64_t x = a.first + k * (std::int64_t{b.first} - a.first);
    const std::int64_t y = a.second + k * (std::int64_t{b.second} - a.second);
    // Points outside the range are dropped, not clamped, since clamping one coordinate would move
    // the point off the line.
    if (x >= int32_min && x <= int32_max && y >= int32_min && y <= int32_max)
      more.emplace_back(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    // The midpoint is taken only if both sums are even. Otherwise halving would round and the
    // point might miss the segment. Comparing with 0 also works for negative odd sums, whose
    // remainder is -1.
    if ((std::int64_t{a.first} + b.first) % 2 == 0 && (std::int64_t{a.second} + b.second) % 2 == 0)
      more.emplace_back(static_cast<std::int32_t>((std::int64_t{a.first} + b.first) / 2),
                        static_cast<std::int32_t>((std::int64_t{a.second} + b.second) / 2));
  }
  return more;
}

// Each sequence as given, sorted, reversed and shuffled.
void expect_same_runs_in_every_order(std::mt19937_64& random, std::vector<Point> points) {
  SCOPED_TRACE("as given");
  expect_same_runs(points);
  // Sorting is by x, then y, so each new distinct point lies outside the hull of those before it
  // and has to be inserted. The reversed order does the same from the other side.
  std::sort(points.begin(), points.end());
  {
    SCOPED_TRACE("sorted");
    expect_same_runs(points);
  }
  std::reverse(points.begin(), points.end());
  {
    SCOPED_TRACE("reversed");
    expect_same_runs(points);
  }
  std::shuffle(points.begin(), points.end(), random);
  SCOPED_TRACE("shuffled");
  expect_same_runs(points);
}

TEST(StreamcircleFastPath, RandomPoints) {
  std::mt19937_64 random(20240611);
  // The smallest range has only 25 positions for 400 points, so most are repeats or on an edge.
  // The largest covers all 32-bit values. With 120 rounds each range gets 20.
  const std::int64_t ranges[] = {2, 5, 30, 1000, 1000000000, 2147483648};
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const std::int64_t range = ranges[round % 6];
    expect_same_runs_in_every_order(random, random_points(random, 400, range));
    expect_same_runs_in_every_order(random, with_boundary_points(random, random_points(random, 150, range)));
  }
}

TEST(StreamcircleFastPath, AllHullVertices) {
  std::mt19937_64 random(77);
  // At radius 50 the 3000 angles share a few hundred rounded positions at most, so repeated
  // vertices are frequent. At the larger radii nearly all positions differ and the hull grows
  // long.
  for (const double radius : {50.0, 3000.0, 1e9, 2147483000.0}) {
    SCOPED_TRACE(radius);
    expect_same_runs_in_every_order(random, circle_points(random, 3000, radius));
    expect_same_runs_in_every_order(random, with_boundary_points(random, circle_points(random, 500, radius)));
  }
  // 5^4 · 13 · 17: many lattice points on one circle
  for (const std::int64_t r : {25LL, 1105LL, 5525LL, 160225LL}) {
    SCOPED_TRACE(r);
    expect_same_runs_in_every_order(random, lattice_circle_of_radius(r));
    expect_same_runs_in_every_order(random, with_boundary_points(random, lattice_circle_of_radius(r)));
  }
}

TEST(StreamcircleFastPath, AdversarialShapes) {
  std::mt19937_64 random(5);
  // In the given order the 300 equal points count as one until (0,0) arrives, and (1,1) completes
  // the triangle. The second 300 then repeat an existing vertex in the polygon phase.
  std::vector<Point> equal(300, {int32_min, int32_max});
  equal.push_back({0, 0});
  equal.push_back({1, 1});
  equal.insert(equal.end(), 300, {int32_min, int32_max});
  equal.push_back({5, -1});
  expect_same_runs_in_every_order(random, equal);

  std::vector<Point> collinear;  // one line, then points off it both sides
  for (int i = 0; i < 300; ++i) collinear.emplace_back(i * 7 - 1000, i * 3 + 5);
  collinear.push_back({0, 1000});
  // These points are shifted by one in x, which puts them on a parallel line very close to the
  // first one.
  for (int i = 0; i < 300; ++i) collinear.emplace_back(i * 7 - 999, i * 3 + 5);
  collinear.push_back({0, -1000});
  expect_same_runs_in_every_order(random, collinear);

  std::vector<Point> far_clusters = random_points(random, 300, 1000);
  // The shift keeps the coordinates within int32, at most 2000001000 in size. Differences are then
  // either at most 2000 or close to 2000000000, which mixes tiny and huge terms in the same
  // products.
  for (Point p : random_points(random, 300, 1000))
    far_clusters.emplace_back(p.first + 2000000000, p.second - 2000000000);
  expect_same_runs_in_every_order(random, far_clusters);

  std::vector<Point> rows;  // nearly horizontal rows
  // i / 37 is an integer division, so each row rises by one unit at i = 37 and again at i = 74
  // over a width of almost two thousand million. The turns there are very slight but not zero.
  for (int row = 0; row < 6; ++row)
    for (int i = 0; i < 100; ++i) rows.emplace_back(i * 20000000 - 1000000000, row * 1000 + i / 37);
  expect_same_runs_in_every_order(random, rows);

  std::vector<Point> corners;  // the full 32-bit range, every position repeated
  // In the given order the first two points span the diagonal and the third is one unit off it, so
  // the first triangle is extremely thin. From the second round on, all points offered lie in the
  // hull and must be rejected.
  for (int i = 0; i < 50; ++i)
    for (Point p : {Point{int32_min, int32_min}, Point{int32_max, int32_max}, Point{int32_max - 1, int32_max},
                    Point{int32_min, int32_max}, Point{int32_max, int32_min}, Point{0, 0}, Point{int32_min, 0},
                    Point{0, int32_max}})
      corners.push_back(p);
  expect_same_runs_in_every_order(random, corners);
}

// Token soup read whole, where the pointer path takes every token that ends
// inside the block, and one byte at a time, where every token crosses a block
// end: the same circle or the same message.
TEST(StreamcircleFastPath, TokensAsReadByteByByte) {
  std::mt19937_64 random(99);
  const std::vector<std::string> pieces{" ",
                                        "\n",
                                        "\r\n",
                                        "\t",
                                        "-",
                                        "+",
                                        "0",
                                        "7",
                                        "123",
                                        "00000000000000000000042",
                                        "2147483647",
                                        "2147483648",
                                        "-2147483648",
                                        "-2147483649",
                                        "99999999999999999999",
                                        "18446744073709551616",
                                        "1.5",
                                        "x",
                                        "\x1a",
                                        "--1",
                                        std::string(1, '\0')};
  for (int round = 0; round < 3000; ++round) {
    // A count of 1 to 6 against up to 39 pieces makes both complete inputs and early ends likely.
    // The pieces are joined without separators, so neighbours can merge: "7" and "123" become
    // 7123.
    std::string text = std::to_string(random() % 6 + 1) + " ";
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    common::MemoryByteSource whole(text);
    common::MemoryByteSource bytes(text, 1);
    const common::RunOutcome fast = run_streamcircle(whole);
    const common::RunOutcome slow = run_streamcircle(bytes);
    ASSERT_EQ(fast.circle_text, slow.circle_text) << text;
    // Checked before the messages, since this makes it valid to dereference slow.error whenever
    // fast.error is set.
    ASSERT_EQ(fast.error.has_value(), slow.error.has_value()) << text;
    if (fast.error) {
      ASSERT_EQ(fast.error->message("streamcircle"), slow.error->message("streamcircle")) << text;
    }
  }
}

}  // namespace
