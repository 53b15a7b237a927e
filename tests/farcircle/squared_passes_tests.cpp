// The passes compare rounded sums of squares and skip blocks of points by a
// double filter; these tests hold them to the passes with a root at every
// point, at the edges of the argument and on whole runs of hard point sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "far_state.h"
#include "farcircle.h"
#include "farcircle_testing.h"
#include "lattice_circle.h"

using namespace farcircle;

namespace {

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Passes 1 to 7 and the decision, each pass with a root at every point.
std::string literal_circle_text(FarState& st) {
  const long double x0 = st.x[0], y0 = st.y[0];
  farthest_pass_literal(st, x0, y0, 1, st.amax, st.xmax3, st.ymax3);
  farthest_pass_literal(st, st.xmax3, st.ymax3, 0, st.amax, st.xmax3, st.ymax3);
  farthest_pass_literal(st, st.xmax3, st.ymax3, 0, st.amax, st.xmax, st.ymax);
  farthest_pass_literal(st, st.xmax, st.ymax, 0, st.amax, st.xmax1, st.ymax1);
  st.xsr = (st.xmax + st.xmax1) / 2;
  st.ysr = (st.ymax + st.ymax1) / 2;
  long double am1 = 0;
  farthest_pass_literal(st, st.xsr, st.ysr, 0, am1, st.xmax2, st.ymax2);
  long double am2 = 0;
  farthest_pass_literal(st, st.xmax2, st.ymax2, 0, am2, st.xmax3, st.ymax3);
  if (am2 > st.amax) {
    st.amax = am2;
    st.xmax = st.xmax2;
    st.ymax = st.ymax2;
    st.xmax1 = st.xmax3;
    st.ymax1 = st.ymax3;
    st.xsr = (st.xmax + st.xmax1) / 2;
    st.ysr = (st.ymax + st.ymax1) / 2;
  }
  am1 = 0;
  farthest_pass_literal(st, st.xsr, st.ysr, 0, am1, st.xmax2, st.ymax2);
  if (am1 > st.amax / 2) st.w = 1;
  if (st.w == 0) return number_text(st.xsr) + " " + number_text(st.ysr) + " " + number_text(st.amax / 2);
  three_point_circle(st);
  return number_text(st.xsr) + " " + number_text(st.ysr) + " " + number_text(st.R);
}

void expect_same_run(const Points& points, const std::string& what) {
  SCOPED_TRACE(what + ", " + std::to_string(points.size()) + " points");
  FarState fast = state_with(points), literal = state_with(points);
  find_far_pair(fast);
  const std::string fast_text = decide_circle(fast);
  const std::string literal_text = literal_circle_text(literal);
  EXPECT_EQ(fast_text, literal_text);
  const std::pair<long double, long double> kept[] = {{fast.xmax, literal.xmax},   {fast.ymax, literal.ymax},
                                                      {fast.xmax1, literal.xmax1}, {fast.ymax1, literal.ymax1},
                                                      {fast.xmax2, literal.xmax2}, {fast.ymax2, literal.ymax2},
                                                      {fast.xmax3, literal.xmax3}, {fast.ymax3, literal.ymax3},
                                                      {fast.amax, literal.amax},   {fast.w, literal.w}};
  for (const auto& [a, b] : kept) EXPECT_EQ(a, b);
  EXPECT_EQ(sqrtl(fast.amax_square), fast.amax);
}

// One pass of each kind from a reference, squared against literal.
void expect_same_pass(const Points& points, long double rx, long double ry, std::int32_t first) {
  const FarState st = state_with(points);
  for (const Reference reference : {Reference::fixed, Reference::follows}) {
    SCOPED_TRACE(reference == Reference::fixed ? "fixed reference" : "reference follows");
    long double literal_max = 0, literal_x = rx, literal_y = ry, other_x = rx, other_y = ry;
    if (reference == Reference::fixed)
      farthest_pass_literal(st, rx, ry, first, literal_max, other_x, other_y), literal_x = other_x, literal_y = other_y;
    else farthest_pass_literal(st, literal_x, literal_y, first, literal_max, literal_x, literal_y);
    double square_max = 0;
    long double found_x = rx, found_y = ry;
    farthest_pass(st, rx, ry, first, square_max, found_x, found_y, reference);
    EXPECT_EQ(found_x, literal_x);
    EXPECT_EQ(found_y, literal_y);
    EXPECT_EQ(sqrtl(square_max), literal_max);
  }
}

// The root of a double, rounded to 80 bits, keeps strict order: at 0, at the
// smallest sums, at powers of two (where the spacing of the doubles changes),
// near 2^64 and at the largest sums the passes meet.
TEST(FarcircleSquaredPass, RootKeepsTheOrderOfDoubles) {
  std::vector<double> sums = {0, 0.25, 0.5, 1, 2, 3, 0x1p52, 0x1p53, 0x1p62, 0x1p63, 0x1p64, 0x1p65, 0x1p66};
  std::mt19937_64 random(5);
  for (int k = 0; k < 100000; ++k) sums.push_back(std::ldexp(static_cast<double>(random() >> 11), -53 + k % 120));
  for (const double s : sums) {
    for (const double t : {std::nextafter(s, 0.0), std::nextafter(s, 1e300)}) {
      if (t < 0) continue;
      EXPECT_EQ(s < t, sqrtl(s) < sqrtl(t)) << s << " " << t;
      EXPECT_EQ(s > t, sqrtl(s) > sqrtl(t)) << s << " " << t;
    }
    EXPECT_EQ(sqrtl(s), sqrtl(s));
  }
}

TEST(FarcircleSquaredPass, EdgesOfTheComparison) {
  constexpr std::int32_t big = 2147483647, least = -2147483647 - 1;
  // Just below 2^62 from the origin the doubles lie 512 apart: the exact sums
  // of (big, b) differ while their rounded sums are equal (a tie, the later
  // replaces even when its exact sum is smaller) or one unit apart.
  const Points ties = {{big, 3}, {big, 1}, {big, 15}, {big, 0}};
  const Points one_unit_apart = {{big, 20}, {big, 10}, {big, 30}, {big, 25}, {big, 35}, {big, 28}};
  const Points far_corners = {{least, least}, {big, big}, {least, big}, {big, least}, {0, 0}};
  const Points zeros = {{0, 0}, {0, 0}, {0, 0}};
  const Points halves = {{1, 0}, {2, 0}, {-1, 0}, {0, 1}, {0, 2}, {3, 4}};
  for (const Points& points : {ties, one_unit_apart, far_corners, zeros, halves}) {
    for (const long double rx : {0.0L, 0.5L, -0.5L, 1.5L, 2147483647.5L, -2147483648.0L, 1e12L})
      for (const long double ry : {0.0L, 0.5L, -1073741823.5L})
        for (const std::int32_t first : {0, 1}) expect_same_pass(points, rx, ry, first);
    expect_same_run(points, "edge set");
  }
  // The rounded sums really do tie and step by one unit here.
  EXPECT_EQ(rounded_square_sum(0, 0, big, 0), rounded_square_sum(0, 0, big, 15));
  EXPECT_EQ(rounded_square_sum(0, 0, big, 20), std::nextafter(rounded_square_sum(0, 0, big, 10), 1e300));
  EXPECT_EQ(rounded_square_sum(0, 0, big, 30), std::nextafter(rounded_square_sum(0, 0, big, 20), 1e300));
  EXPECT_EQ(rounded_square_sum(0, 0, big, 35), rounded_square_sum(0, 0, big, 28));
}

// Ties and near ties far apart in file order, so that the filter skips whole
// blocks between them: the last of equal rounded sums must still win.
TEST(FarcircleSquaredPass, TiesAcrossSkippedBlocks) {
  constexpr std::int32_t big = 2147483647;
  for (const std::size_t count : {127u, 128u, 129u, 300u, 1000u}) {
    for (const std::size_t gap : {1u, 127u, 128u, 129u, 250u}) {
      Points points(count, {1, 1});
      const std::size_t first = count / 7, second = std::min(count - 1, first + gap);
      points[first] = {big, 20};
      points[second] = {big, 16};  // a smaller exact sum, the same rounded one
      expect_same_pass(points, 0, 0, 0);
      expect_same_pass(points, 0.5L, 0.5L, 0);
      expect_same_run(points, "ties " + std::to_string(gap) + " apart");
      points[second] = {big, 15};  // one unit smaller rounded: no longer a tie
      expect_same_pass(points, 0, 0, 0);
    }
  }
}

Points random_points(std::mt19937_64& random, std::size_t count, std::int64_t low, std::int64_t high) {
  std::uniform_int_distribution<std::int64_t> coordinate(low, high);
  Points points(count);
  for (auto& [px, py] : points)
    px = static_cast<std::int32_t>(coordinate(random)), py = static_cast<std::int32_t>(coordinate(random));
  return points;
}

Points lattice_circle_at(std::int64_t r2, std::int32_t dx, std::int32_t dy) {
  Points points;
  for (const auto& [x, y] : lattice_circle(r2, dx, dy))
    points.emplace_back(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return points;
}

TEST(FarcircleSquaredPass, WholeRunsMatchTheLiteralPasses) {
  std::mt19937_64 random(77);
  constexpr std::int64_t least = INT32_MIN, most = INT32_MAX;
  for (int round = 0; round < 40; ++round) {
    const std::size_t count = 1 + random() % 700;
    for (const auto& [low, high] : {std::pair{least, most},
                                    {-1000000000LL, 1000000000LL},
                                    {-3LL, 3LL},
                                    {0LL, 0LL},
                                    {most - 5, most},
                                    {-40000LL, 40000LL}}) {
      Points points = random_points(random, count, low, high);
      expect_same_run(points, "random");
      std::sort(points.begin(), points.end());
      expect_same_run(points, "sorted");
      std::reverse(points.begin(), points.end());
      expect_same_run(points, "reverse-sorted");
      // The same point in every position, beside the others.
      const std::size_t where = random() % count;
      for (std::size_t k = 0; k < count; k += 1 + count / 5) points[k] = points[where];
      expect_same_run(points, "duplicates");
    }
    // Collinear, nearly horizontal rows, two far clusters.
    Points collinear, rows, clusters;
    const std::int32_t step = static_cast<std::int32_t>(random() % 1000 + 1);
    for (std::size_t k = 0; k < count; ++k) {
      const auto i = static_cast<std::int32_t>(k);
      collinear.emplace_back(i * step - 300000, -2 * i * step + 7);
      rows.emplace_back(static_cast<std::int32_t>(random() % 2000000000) - 1000000000,
                        static_cast<std::int32_t>(k % 3) - 142857000);
      const std::int32_t side = random() % 2 ? 1000000000 : -1000000000;
      clusters.emplace_back(side + static_cast<std::int32_t>(random() % 100),
                            side / 2 + static_cast<std::int32_t>(random() % 100));
    }
    expect_same_run(collinear, "collinear");
    expect_same_run(rows, "nearly horizontal rows");
    expect_same_run(clusters, "two far clusters");
  }
  // Lattice points on circles: many points at exactly one distance from the centre.
  for (const auto& [r2, dx, dy] : {std::tuple{25LL, 0, 0},
                                   {5525LL, 3, -7},
                                   {1105LL * 1105LL, 0, 0},
                                   {4225LL * 4225LL, 1000000, -1000000},
                                   {5LL * 5 * 13 * 13 * 17 * 29, -5, 11}}) {
    Points points = lattice_circle_at(r2, dx, dy);
    expect_same_run(points, "lattice circle");
    std::shuffle(points.begin(), points.end(), random);
    expect_same_run(points, "shuffled lattice circle");
    Points repeated;
    for (int copy = 0; copy < 3; ++copy) repeated.insert(repeated.end(), points.begin(), points.end());
    expect_same_run(repeated, "lattice circle three times");
  }
}

}  // namespace
