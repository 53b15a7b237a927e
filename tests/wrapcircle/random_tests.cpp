#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "point_files.h"

namespace {

struct Circle {
  long double x, y, r;
};

long double distance(long double ax, long double ay, long double bx, long double by) {
  return std::hypot(ax - bx, ay - by);
}

bool encloses(const Circle& c, const std::vector<ExtPoint>& set, long double slack) {
  for (const auto& p : set)
    if (distance(p.x, p.y, c.x, c.y) > c.r + slack) return false;
  return true;
}

// The smallest circle over every pair as a diameter and every triple's
// circumcircle (by the determinant formula, not the program's).
Circle brute_force_circle(const std::vector<ExtPoint>& set, long double slack) {
  Circle best{set[0].x, set[0].y, 0};
  if (encloses(best, set, slack)) return best;
  best.r = INFINITY;
  const size_t n = set.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const ExtPoint &a = set[i], &b = set[j];
      const Circle c{(a.x + b.x) / 2, (a.y + b.y) / 2, distance(a.x, a.y, b.x, b.y) / 2};
      if (c.r < best.r && encloses(c, set, slack)) best = c;
      for (size_t k = j + 1; k < n; ++k) {
        const ExtPoint& p = set[k];
        const long double bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
        const long double d = 2 * (bx * py - by * px);
        if (d == 0) continue;
        const long double b2 = bx * bx + by * by, p2 = px * px + py * py;
        const long double ux = (py * b2 - by * p2) / d, uy = (bx * p2 - px * b2) / d;
        const Circle t{a.x + ux, a.y + uy, std::hypot(ux, uy)};
        if (t.r < best.r && encloses(t, set, slack)) best = t;
      }
    }
  return best;
}

std::string random_coordinate(std::mt19937_64& random, int kind) {
  char text[64];
  if (kind == 0) {  // a small grid: duplicates, collinear points, equal angles
    std::snprintf(text, sizeof text, "%d", static_cast<int>(random() % 7) - 3);
  } else if (kind == 1) {  // three decimals
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(random() % 2000001) / 1000 - 1000);
  } else {  // anywhere in the supported range, many digits
    std::snprintf(text, sizeof text, "%.12e", std::uniform_real_distribution<double>(-49999, 49999)(random));
  }
  return text;
}

TEST(WrapcircleRandomPointSets, WrittenCircleIsTheSmallestEnclosingCircle) {
  std::mt19937_64 random(5);
  for (int trial = 0; trial < 3000; ++trial) {
    const int kind = trial % 3;
    const int n = 1 + static_cast<int>(random() % 9);
    std::string file = std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) file += random_coordinate(random, kind) + " " + random_coordinate(random, kind) + "\r\n";
    SCOPED_TRACE(file);
    load_points(file);
    wrap_hull();
    find_circle();
    const std::vector<ExtPoint> set(points.begin() + 1, points.end());

    Circle written;
    const std::string line = read_circle_file();
    ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
    char* end = nullptr;
    written.x = std::strtold(line.c_str(), &end);
    written.y = std::strtold(end, &end);
    written.r = std::strtold(end, &end);

    const long double scale = 1e-12L * 100000;
    // Each written value is within half a thousandth of the computed one.
    EXPECT_TRUE(encloses(written, set, 0.0005L * (1 + std::sqrt(2.0L)) + scale));
    const Circle smallest = brute_force_circle(set, scale);
    EXPECT_NEAR(static_cast<double>(written.r), static_cast<double>(smallest.r), 0.0005 + 1e-9);
  }
}

}  // namespace
