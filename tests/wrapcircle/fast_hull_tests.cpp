/*
 * Wraps the same point file by the fast and by the literal way and requires the same text from
 * both: the hull positions with the circle, or the error. The literal wrap is the reference and
 * also the fallback when the fast one returns false, so equal texts alone do not show that the
 * fast wrap did the work. The test on extreme magnitudes therefore also requires it to return
 * true.
 */
#include <gtest/gtest.h>

#include <cfenv>

#include "point_files.h"

namespace {

// The hull list and the circle text that a wrap leads to, or "error: ..." for a run-time error.
std::string outcome(const std::string& file, bool fast) {
  WrapState st = load_points(file);
  try {
    // Floating-point flags stay set until cleared, so those raised by reading the file or by an
    // earlier wrap must go before this one starts.
    std::feclearexcept(FE_ALL_EXCEPT);
    // After a refusal the literal wrap starts on the same st, so the fast wrap must leave it fit
    // for that.
    if (!fast || !wrap_hull_fast(st)) wrap_hull_literal(st);
    std::string text;
    for (std::int32_t k = 1; k <= st.hull_count; ++k) text += std::to_string(st.hull[k]) + " ";
    find_circle(st);
    return text + "| " + write_circle(st);
  } catch (const common::RunError& error) {
    return "error: " + error.what;
  }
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
  // The radii are 625, 3125 and 2197, all below 3200, so the scan meets every lattice point of
  // each circle.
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
