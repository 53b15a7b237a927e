#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <random>

#include "point_files.h"

namespace {

// The hull list and the circle text that a wrap leads to, or "error: ..." for a run-time error.
std::string outcome(const std::string& file, bool fast) {
  WrapState st = load_points(file);
  try {
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!fast || !wrap_hull_fast(st)) wrap_hull_literal(st);
    std::string text;
    for (std::int32_t k = 1; k <= st.hull_count; ++k) text += std::to_string(st.hull[k]) + " ";
    find_circle(st);
    return text + "| " + write_circle(st);
  } catch (const common::RunError& error) {
    return "error: " + error.what;
  }
}

std::string real(long double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", v);
  return text;
}

// Point sets of many kinds, in shuffled, sorted and reverse-sorted file orders, with duplicates.
std::string random_file(std::mt19937_64& random, int trial) {
  const int kind = trial % 13;
  const int n = 2 + static_cast<int>(random() % (kind == 8 ? 3 : kind == 12 ? 3000 : 300));
  std::uniform_real_distribution<long double> unit(-1, 1);
  std::vector<std::pair<long double, long double>> points;
  for (int i = 0; i < n; ++i) {
    const long double t = unit(random), u = unit(random);
    const long double angle = 3.14159265358979323846L * t;
    switch (kind) {
      case 0: points.push_back({std::round(t * 49999000) / 1000, std::round(u * 49999000) / 1000}); break;
      case 1: points.push_back({std::round(std::cos(angle) * 49999e6L) / 1e6L, std::round(std::sin(angle) * 49999e6L) / 1e6L}); break;
      case 2: points.push_back({std::round(std::cos(angle) * 30000) , std::round(std::sin(angle) * 30000)}); break;
      case 3: points.push_back({t * 1e5L, 7 + std::floor(u * 50) * 1e-6L}); break;  // nearly horizontal rows
      case 4: points.push_back({3 + std::floor(u * 50) * 1e-6L, t * 1e5L}); break;   // nearly vertical columns
      case 5: points.push_back({t * 1000, t * 1000 * 0.7L + u * 1e-9L}); break;     // nearly collinear
      case 6: points.push_back({std::round(t * 5), std::round(u * 5)}); break;       // a small lattice
      case 7: points.push_back({t * 1e-30L, u * 1e-30L}); break;                      // tiny
      case 8: points.push_back({t * 1e30L, u * 1e30L}); break;                        // huge, few points
      // Nearly horizontal rows of 1e-15 steps over 10^5, near 0 (the exponents
      // of the coordinates far apart) and near 7.
      case 9: points.push_back({std::round(t * 5e7L) / 1000, std::floor((u + 1) * 25) * 1e-15L}); break;
      case 10: points.push_back({std::round(t * 5e7L) / 1000, 7 + std::floor((u + 1) * 25) * 1e-15L}); break;
      case 11: points.push_back({t * 1e-1000L, u * 1e1000L}); break;                   // beyond doubles
      default: points.push_back({std::round(t * 49999000) / 1000, std::round(u * 49999000) / 1000}); break;  // many
    }
  }
  const int copies = static_cast<int>(random() % (trial % 2 == 0 ? 4 : 2 * n));
  for (int i = 0; i < copies; ++i) points.push_back(points[random() % points.size()]);
  const int order = static_cast<int>(random() % 3);
  if (order == 0) std::shuffle(points.begin(), points.end(), random);
  if (order >= 1) std::sort(points.begin(), points.end());
  if (order == 2) std::reverse(points.begin(), points.end());
  std::string file = std::to_string(points.size()) + "\r\n";
  for (const auto& [x, y] : points) file += real(x) + " " + real(y) + "\r\n";
  return file;
}

TEST(WrapcircleFastWrap, SameAsTheLiteralWrapOnRandomSets) {
  std::mt19937_64 random(10);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::string file = random_file(random, trial);
    ASSERT_EQ(outcome(file, true), outcome(file, false)) << file;
  }
}

// Lattice points on circles x^2 + y^2 = r^2, all of them, shifted and shuffled.
TEST(WrapcircleFastWrap, SameAsTheLiteralWrapOnLatticeCircles) {
  std::mt19937_64 random(11);
  for (const long long r2 : {390625LL, 9765625LL, 4826809LL}) {
    std::vector<std::pair<long long, long long>> points;
    for (long long x = -3200; x <= 3200; ++x)
      for (long long y = -3200; y <= 3200; ++y)
        if (x * x + y * y == r2) points.push_back({x, y});
    for (const long long shift : {0LL, 40000LL}) {
      std::shuffle(points.begin(), points.end(), random);
      std::string file = std::to_string(points.size()) + "\r\n";
      for (const auto& [x, y] : points) file += std::to_string(x + shift) + " " + std::to_string(y - shift) + "\r\n";
      ASSERT_EQ(outcome(file, true), outcome(file, false)) << file;
    }
  }
}

// The fast wrap takes points however far apart their coordinates' exponents are.
TEST(WrapcircleFastWrap, TakesExtremeMagnitudes) {
  for (const char* file : {"4\r\n1e-1000 0\r\n0 1e-1000\r\n1e1000 1e1000\r\n-1e999 5\r\n",
                           "5\r\n-50000 1e-15\r\n50000 0\r\n0.001 40000\r\n-0.001 -3e-15\r\n1e-15 1e-15\r\n"}) {
    WrapState st = load_points(file);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(wrap_hull_fast(st)) << file;
    EXPECT_EQ(outcome(file, true), outcome(file, false)) << file;
  }
}

TEST(WrapcircleFastWrap, SmallCases) {
  for (const char* file : {"1\r\n5 5\r\n", "2\r\n1 1\r\n5 1\r\n", "3\r\n4 4\r\n4 4\r\n4 4\r\n", "3\r\n0 0\r\n1 0\r\n2 0\r\n",
                           "4\r\n0 0\r\n1 1\r\n-1000 1.000000000000001\r\n0 1\r\n", "2\r\n0 0\r\n0 1e-3000\r\n",
                           "5\r\n0 0\r\n2 5e-12\r\n1 1e-11\r\n1 1\r\n0 1\r\n"})
    EXPECT_EQ(outcome(file, true), outcome(file, false)) << file;
}

}  // namespace
