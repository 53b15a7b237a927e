/*
 * Runs 3000 small point files from a fixed seed through the whole program and checks the written
 * circle against a brute-force search. The same text goes two ways: load_points turns it into the
 * reference set, and run_bytes turns it into the circle text that is parsed back and judged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "point_files.h"
#include "smallest_circle.h"

namespace {

std::string random_coordinate(std::mt19937_64& random, int kind) {
  char text[64];
  if (kind == 0) {  // a small grid: duplicates, collinear points, equal angles
    std::snprintf(text, sizeof text, "%d", static_cast<int>(random() % 7) - 3);
  } else if (kind == 1) {  // three decimals
    // Steps of a thousandth from -1000.000 to 1000.000; a draw of 1234567 gives 234.567.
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
    for (int i = 0; i < n; ++i)
      file += random_coordinate(random, kind) + " " + random_coordinate(random, kind) + "\r\n";
    SCOPED_TRACE(file);
    const WrapState st = load_points(file);
    std::vector<PlanePoint> set;
    // The table counts points from 1, so entry 0 is left out.
    for (std::size_t i = 1; i < st.points.size(); ++i) set.push_back({st.points[i].x, st.points[i].y});

    const common::RunOutcome outcome = run_bytes(file);
    ASSERT_FALSE(outcome.error);
    PlaneCircle written;
    const std::string& line = outcome.circle_text;
    ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
    char* end = nullptr;
    // Each call leaves end behind the number it read, where the next one starts.
    written.x = std::strtold(line.c_str(), &end);
    written.y = std::strtold(end, &end);
    written.r = std::strtold(end, &end);

    // A slack of 1e-7 for arithmetic error. The main tolerance is about 0.001207: rounding x and y
    // by up to 0.0005 each moves the centre by up to 0.0005 * sqrt 2, and the radius may be 0.0005
    // short.
    const long double scale = 1e-12L * 100000;
    // Each written value is within half a thousandth of the computed one.
    EXPECT_TRUE(encloses(written, set, 0.0005L * (1 + std::sqrt(2.0L)) + scale));
    const PlaneCircle smallest = brute_force_smallest_circle(set, scale);
    EXPECT_NEAR(static_cast<double>(written.r), static_cast<double>(smallest.r), 0.0005 + 1e-9);
  }
}

}  // namespace
