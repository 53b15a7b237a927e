#include <gtest/gtest.h>

#include <cfenv>

#include "point_files.h"

namespace {

std::string bits(const VertexChoice& choice) {
  return real(choice.max_cos) + " at " + real(choice.r.x) + " " + real(choice.r.y);
}

// The circle text of the whole iteration with the given search, or "error: ...".
std::string circle_with(WrapState st, VertexSearch search) {
  try {
    std::feclearexcept(FE_ALL_EXCEPT);
    find_circle(st, search);
    return write_circle(st);
  } catch (const common::RunError& error) {
    return "error: " + error.what;
  }
}

// Both searches pick the same vertex for random sides (one end moving at a
// time, as in the iteration, and now and then both), and the whole iteration
// writes the same circle. With `threads`, the pruned search's passes are
// split over that many, however few the vertices.
void expect_same_searches(const std::string& file, std::mt19937_64& random, unsigned threads = 1) {
  WrapState st = load_points(file);
  st.options.threads = threads;
  st.options.parallel_from = 0;
  try {
    std::feclearexcept(FE_ALL_EXCEPT);
    wrap_hull(st);
  } catch (const common::RunError&) {
    return;  // the run ends before the search
  }
  ASSERT_EQ(circle_with(st, VertexSearch::pruned), circle_with(st, VertexSearch::literal)) << file;
  if (st.hull_count < 2 || !pruned_search_applies(st)) return;
  SideDistances distances;
  auto entry = [&] { return st.points[st.hull[1 + static_cast<std::int32_t>(random() % st.hull_count)]]; };
  ExtPoint p = entry(), q = entry();
  for (int side = 0; side < 12; ++side) {
    ASSERT_EQ(bits(search_vertices(st, p, q, distances)), bits(search_vertices_literal(st, p, q))) << file;
    const int move = static_cast<int>(random() % 3);
    if (move != 1) p = entry();
    if (move != 0) q = entry();
  }
}

TEST(WrapcircleVertexSearch, SameAsTheLiteralSearchOnRandomSets) {
  std::mt19937_64 random(20);
  for (int trial = 0; trial < 3000; ++trial)
    expect_same_searches(random_file(random, trial), random, trial % 50 == 0 ? 7 : 1);
}

// All points on one circle: every vertex on the far arc sees the side under
// nearly the same angle, and on lattice circles under exactly the same one, so
// only the 80-bit cosines tell them apart.
TEST(WrapcircleVertexSearch, SameAsTheLiteralSearchOnCircles) {
  std::mt19937_64 random(21);
  std::uniform_real_distribution<long double> turn(0, 2 * 3.14159265358979323846L);
  for (const long double radius : {49999.0L, 1.0L, 1e-20L, 1e40L}) {
    for (const long double scale : {1e3L, 1e6L, 1e15L}) {
      std::vector<std::pair<long double, long double>> points;
      for (int i = 0; i < 2000; ++i) {
        const long double angle = turn(random);
        points.push_back({std::round(std::cos(angle) * radius * scale) / scale,
                          std::round(std::sin(angle) * radius * scale) / scale});
      }
      std::string file = std::to_string(points.size()) + "\r\n";
      for (const auto& [x, y] : points) file += real(x) + " " + real(y) + "\r\n";
      expect_same_searches(file, random);
    }
  }
  for (const long long r2 : {390625LL, 9765625LL, 4826809LL, 1105LL * 1105LL}) {
    std::vector<std::pair<long long, long long>> points;
    for (long long x = -3200; x <= 3200; ++x)
      for (long long y = -3200; y <= 3200; ++y)
        if (x * x + y * y == r2) points.push_back({x, y});
    for (const char* shift : {"", "40000.", "0.000000000000001"}) {
      std::shuffle(points.begin(), points.end(), random);
      std::string file = std::to_string(points.size() * 2) + "\r\n";
      for (int copy = 0; copy < 2; ++copy)  // every vertex twice
        for (const auto& [x, y] : points) file += std::to_string(x) + shift + " " + std::to_string(y) + shift + "\r\n";
      expect_same_searches(file, random);
    }
  }
}

// Coordinates beyond the bounds' range take the literal search; at its edges
// the pruned one still agrees.
TEST(WrapcircleVertexSearch, ExtremeMagnitudes) {
  std::mt19937_64 random(22);
  for (const char* file :
       {"4\r\n1e-1000 0\r\n0 1e-1000\r\n1e1000 1e1000\r\n-1e999 5\r\n",
        "4\r\n1e60 0\r\n0 1e60\r\n-1e60 1\r\n3 -1e60\r\n", "4\r\n1e61 0\r\n0 1e61\r\n-1e61 1\r\n3 -1e61\r\n",
        "4\r\n1e-1200 0\r\n0 1e-1200\r\n-1e-1200 1e-1204\r\n0 -1e-1200\r\n",
        "3\r\n1e-4000 0\r\n0 1e-4000\r\n-1e-4000 0\r\n", "5\r\n0 0\r\n2 5e-12\r\n1 1e-11\r\n1 1\r\n0 1\r\n",
        "2\r\n0 0\r\n0 1e-3000\r\n"})
    expect_same_searches(file, random);
  WrapState st = load_points("4\r\n1e60 0\r\n0 1e60\r\n-1e60 1\r\n3 -1e-1200\r\n");
  wrap_hull(st);
  EXPECT_TRUE(pruned_search_applies(st));
  st = load_points("3\r\n2e60 0\r\n0 1\r\n1 1\r\n");
  wrap_hull(st);
  EXPECT_FALSE(pruned_search_applies(st));
}

}  // namespace
