// The written circle must enclose every point up to the written rounding and
// match a brute-force smallest enclosing circle, on random and awkward sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "run_in_dir.h"

namespace {

struct P {
  long double x, y;
};
struct Circle {
  long double x, y, r;
};

bool Encloses(const Circle& c, const std::vector<P>& points, long double slack) {
  for (const P& p : points)
    if (std::hypot(p.x - c.x, p.y - c.y) > c.r + slack) return false;
  return true;
}

// Smallest of the circles on two points and through three that encloses all.
Circle BruteForce(const std::vector<P>& points, long double slack) {
  Circle best{points[0].x, points[0].y, 0};
  if (Encloses(best, points, slack)) return best;
  best.r = INFINITY;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const P& a = points[i];
      const P& b = points[j];
      Circle c{(a.x + b.x) / 2, (a.y + b.y) / 2, std::hypot(a.x - b.x, a.y - b.y) / 2};
      if (c.r < best.r && Encloses(c, points, slack)) best = c;
      for (std::size_t k = j + 1; k < n; ++k) {
        const P& q = points[k];
        const long double bx = b.x - a.x, by = b.y - a.y, cx = q.x - a.x, cy = q.y - a.y;
        const long double d = 2 * (bx * cy - by * cx);
        if (d == 0) continue;
        const long double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
        const long double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
        Circle t{a.x + ux, a.y + uy, std::hypot(ux, uy)};
        if (t.r < best.r && Encloses(t, points, slack)) best = t;
      }
    }
  return best;
}

std::string PointFileText(const std::vector<P>& points) {
  std::string text = std::to_string(points.size()) + "\r\n";
  for (const P& p : points)
    text += std::to_string(static_cast<long long>(p.x)) + " " + std::to_string(static_cast<long long>(p.y)) + "\r\n";
  return text;
}

void CheckSet(const std::vector<P>& points, const std::string& label) {
  const RunResult result = run_with_file(PROGRAM_BIN, "Circle.Inp", PointFileText(points));
  ASSERT_EQ(result.exit_status, 0) << label << result.err;
  ASSERT_EQ(result.files.count("Circle.out"), 1u) << label;
  const std::string& text = result.files.at("Circle.out");
  Circle written;
  char* end = nullptr;
  written.x = std::strtold(text.c_str(), &end);
  written.y = std::strtold(end, &end);
  written.r = std::strtold(end, &end);
  ASSERT_EQ(*end, '\0') << label;

  long double scale = 1;
  for (const P& p : points) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
  // Each written number is off by at most 0.0005; the arithmetic adds relative error.
  const long double slack = 0.0013L + scale * 1e-15L;
  EXPECT_TRUE(Encloses(written, points, slack)) << label << " wrote " << text;
  const Circle smallest = BruteForce(points, scale * 1e-15L);
  EXPECT_NEAR(static_cast<double>(written.r), static_cast<double>(smallest.r), static_cast<double>(slack))
      << label << " wrote " << text;
}

TEST(RandomCircles, MatchBruteForce) {
  std::mt19937_64 random(4);
  auto uniform = [&](long long lo, long long hi) {
    return static_cast<long double>(std::uniform_int_distribution<long long>(lo, hi)(random));
  };
  const P onCircle[] = {{5, 0}, {4, 3}, {3, 4}, {0, 5}, {-3, 4}, {-4, 3}, {-5, 0}, {-4, -3},
                        {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
  for (int round = 0; round < 500; ++round) {
    const int n = static_cast<int>(uniform(1, 10));
    std::vector<P> points;
    const int kind = round % 6;
    const long long big = 2147483647;
    for (int i = 0; i < n; ++i) {
      switch (kind) {
        case 0: points.push_back({uniform(-4, 4), uniform(-4, 4)}); break;  // many duplicates and collinear
        case 1: points.push_back({uniform(-1000, 1000), uniform(-1000, 1000)}); break;
        case 2: points.push_back({uniform(-big - 1, big), uniform(-big - 1, big)}); break;
        case 3: {  // on one line
          const long double t = uniform(-50, 50);
          points.push_back({3 * t - 7, -2 * t + 1});
          break;
        }
        case 4: {  // on one circle, shifted and scaled
          const P& p = onCircle[static_cast<int>(uniform(0, 11))];
          points.push_back({p.x * 1000 + 123456, p.y * 1000 - 654321});
          break;
        }
        default: points.push_back({uniform(-big - 1, big), uniform(-5, 5)}); break;  // long and flat
      }
    }
    CheckSet(points, "round " + std::to_string(round));
  }
}

}  // namespace
