// The written circle must enclose every point up to the written rounding and
// match a brute-force smallest enclosing circle, on random and awkward sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "program.h"
#include "smallest_circle.h"

using namespace program;

namespace {

using P = PlanePoint;
using Circle = PlaneCircle;

// Coordinates must be whole numbers, because the cast to long long drops any fraction and the
// circle would then be checked against other points.
std::string PointFileText(const std::vector<P>& points) {
  std::string text = std::to_string(points.size()) + "\r\n";
  for (const P& p : points)
    text += std::to_string(static_cast<long long>(p.x)) + " " + std::to_string(static_cast<long long>(p.y)) + "\r\n";
  return text;
}

// Runs one set through the program in memory, reads the three written numbers back and tests them
// twice: the circle encloses the points, and its radius matches the brute-force one. A failed
// ASSERT leaves just this function, so later sets still run.
void CheckSet(const std::vector<P>& points, const std::string& label) {
  const std::string input = PointFileText(points);
  common::MemoryByteSource source(input);
  const common::RunOutcome outcome = run_program(source);
  ASSERT_FALSE(outcome.error.has_value()) << label << outcome.error->message(ProgramName);
  const std::string& text = outcome.circle_text;
  Circle written;
  char* end = nullptr;
  written.x = std::strtold(text.c_str(), &end);
  written.y = std::strtold(end, &end);
  written.r = std::strtold(end, &end);
  // Parsing must stop at the end of the text, so nothing may follow the radius.
  ASSERT_EQ(*end, '\0') << label;

  // Starting from 1 keeps the relative part of the slack above zero even for a set at the origin.
  long double scale = 1;
  for (const P& p : points) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
  // Each written number is off by at most 0.0005; the arithmetic adds relative error.
  const long double slack = 0.0013L + scale * 1e-15L;
  EXPECT_TRUE(encloses(written, points, slack)) << label << " wrote " << text;
  const Circle smallest = brute_force_smallest_circle(points, scale * 1e-15L);
  EXPECT_NEAR(static_cast<double>(written.r), static_cast<double>(smallest.r), static_cast<double>(slack))
      << label << " wrote " << text;
}

TEST(ProgramRandomCircles, MatchBruteForce) {
  std::mt19937_64 random(4);
  // Both bounds are included. All draws share one generator with a fixed seed, so adding a draw
  // changes every later set.
  auto uniform = [&](long long lo, long long hi) {
    return static_cast<long double>(std::uniform_int_distribution<long long>(lo, hi)(random));
  };
  const P onCircle[] = {{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                        {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
  for (int round = 0; round < 500; ++round) {
    const int n = static_cast<int>(uniform(1, 10));
    std::vector<P> points;
    // The kinds take turns, so each comes up at least 83 times in 500 rounds.
    const int kind = round % 6;
    const long long big = 2147483647;
    for (int i = 0; i < n; ++i) {
      switch (kind) {
        // Arguments in braces are evaluated from left to right, so x is drawn before y.
        case 0: points.push_back({uniform(-4, 4), uniform(-4, 4)}); break;  // many duplicates and collinear
        case 1: points.push_back({uniform(-1000, 1000), uniform(-1000, 1000)}); break;
        case 2: points.push_back({uniform(-big - 1, big), uniform(-big - 1, big)}); break;
        case 3: {  // on one line
          const long double t = uniform(-50, 50);
          // Whole t gives whole coordinates on one line, for example (-7, 1) for t = 0 and (-4,
          // -1) for t = 1.
          points.push_back({3 * t - 7, -2 * t + 1});
          break;
        }
        case 4: {  // on one circle, shifted and scaled
          const P& p = onCircle[static_cast<int>(uniform(0, 11))];
          // All of these lie on the circle of radius 5000 around (123456, -654321), so several
          // point triples can define the same circle.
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
