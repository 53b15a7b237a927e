#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <numbers>

#include "point_files.h"

namespace {

// The hull list and the circle text that a wrap leads to, or "error: ..." for a run-time error.
// With `threads`, the sector wrap's passes split over that many whatever their size.
std::string outcome(const std::string& file, bool by_sectors, unsigned threads = 1) {
  WrapState st = load_points(file);
  st.options.threads = threads;
  st.options.parallel_from = 0;
  try {
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!by_sectors || !wrap_hull_by_sectors(st)) wrap_hull_literal(st);
    std::string text;
    for (std::int32_t k = 1; k <= st.hull_count; ++k) text += std::to_string(st.hull[k]) + " ";
    find_circle(st);
    return text + "| " + write_circle(st);
  } catch (const common::RunError& error) {
    return "error: " + error.what;
  }
}

TEST(WrapcircleSectorWrap, SameAsTheLiteralWrapOnRandomSets) {
  std::mt19937_64 random(10);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::string file = random_file(random, trial);
    ASSERT_EQ(outcome(file, true), outcome(file, false)) << file;
  }
}

// Lattice points on circles x^2 + y^2 = r^2, all of them, shifted and shuffled.
TEST(WrapcircleSectorWrap, SameAsTheLiteralWrapOnLatticeCircles) {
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

// The sector wrap takes points however far apart their coordinates' exponents are.
TEST(WrapcircleSectorWrap, TakesExtremeMagnitudes) {
  for (const char* file : {"4\r\n1e-1000 0\r\n0 1e-1000\r\n1e1000 1e1000\r\n-1e999 5\r\n",
                           "5\r\n-50000 1e-15\r\n50000 0\r\n0.001 40000\r\n-0.001 -3e-15\r\n1e-15 1e-15\r\n"}) {
    WrapState st = load_points(file);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(wrap_hull_by_sectors(st)) << file;
    EXPECT_EQ(outcome(file, true), outcome(file, false)) << file;
  }
}

// Points the sort can tell apart only by their 80-bit coordinates (the same
// doubles), corners repeated in every file position, and points that lie a
// rounding step inside the hull next to its corners (3 decimals on a circle).
TEST(WrapcircleSectorWrap, SameAsTheLiteralWrapWhereDoublesTie) {
  std::mt19937_64 random(13);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<std::pair<long double, long double>> points;
    const int n = 50 + trial * 20;
    for (int i = 0; i < n; ++i) {
      const long double angle =
          2 * std::numbers::pi_v<long double> * static_cast<long double>(random() % 100000) / 100000;
      const long double radius = trial % 2 == 0 ? 40000 : 3;
      points.push_back(
          {std::round(radius * std::cos(angle) * 1000) / 1000, std::round(radius * std::sin(angle) * 1000) / 1000});
    }
    // Columns whose x differ from each other only past the 53rd bit.
    for (int i = 0; i < n / 4; ++i) {
      const long double x = (trial % 2 == 0 ? 40000 : 3) +
                            static_cast<long double>(random() % 4) * 0x1p-60L * (trial % 2 == 0 ? 40000 : 3);
      points.push_back({x, static_cast<long double>(static_cast<int>(random() % 2001) - 1000) / 1000});
      points.push_back({-x, static_cast<long double>(static_cast<int>(random() % 2001) - 1000) / 1000});
    }
    for (int i = 0; i < n / 5; ++i) points.push_back(points[random() % points.size()]);
    std::shuffle(points.begin(), points.end(), random);
    std::string file = std::to_string(points.size()) + "\r\n";
    for (const auto& [x, y] : points) file += real(x) + " " + real(y) + "\r\n";
    WrapState st = load_points(file);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(wrap_hull_by_sectors(st)) << file;
    ASSERT_EQ(outcome(file, true), outcome(file, false)) << file;
  }
}

TEST(WrapcircleSectorWrap, SmallCases) {
  for (const char* file : {"1\r\n5 5\r\n", "2\r\n1 1\r\n5 1\r\n", "3\r\n4 4\r\n4 4\r\n4 4\r\n",
                           "3\r\n0 0\r\n1 0\r\n2 0\r\n", "4\r\n0 0\r\n1 1\r\n-1000 1.000000000000001\r\n0 1\r\n",
                           "2\r\n0 0\r\n0 1e-3000\r\n", "5\r\n0 0\r\n2 5e-12\r\n1 1e-11\r\n1 1\r\n0 1\r\n",
                           // Ends of a line repeated; a square with points on its edges and its corners repeated.
                           "6\r\n2 2\r\n0 0\r\n1 1\r\n0 0\r\n3 3\r\n3 3\r\n",
                           "10\r\n0 0\r\n2 0\r\n1 0\r\n2 2\r\n2 1\r\n0 2\r\n1 2\r\n0 1\r\n0 0\r\n2 2\r\n"})
    EXPECT_EQ(outcome(file, true), outcome(file, false)) << file;
}

}  // namespace

namespace {

std::string hull_list(const WrapState& st) {
  std::string text;
  for (std::int32_t k = 1; k <= st.hull_count; ++k) text += std::to_string(st.hull[k]) + " ";
  return text;
}

// Nearly horizontal strips first try the literal wrap for a few steps: with
// few hull vertices it finishes, with many (a flat parabola) it gives up and
// the wrap goes on as elsewhere; either way the list is the literal one.
TEST(WrapcircleSectorWrap, ThinSliversSameAsTheLiteralWrap) {
  std::mt19937_64 random(12);
  std::uniform_int_distribution<int> x_step(-50000000, 50000000), row(0, 7);
  for (const char* kind : {"rows 1e-15", "rows 1e-6", "rows 7+1e-15", "parabola", "parabola, duplicates"}) {
    const std::string name = kind;
    std::vector<std::pair<long double, long double>> points;
    for (int i = 0; i < 3000; ++i) {
      const long double x = static_cast<long double>(x_step(random)) / 1000;
      if (name.starts_with("parabola")) points.push_back({x, x * x * 3e-11L});
      else
        points.push_back({x, (name == "rows 7+1e-15" ? 7 : 0) + row(random) * (name == "rows 1e-6" ? 1e-6L : 1e-15L)});
    }
    if (name.ends_with("duplicates"))
      for (int i = 0; i < 1000; ++i) points.push_back(points[random() % points.size()]);
    std::string file = std::to_string(points.size()) + "\r\n";
    for (const auto& [x, y] : points) file += real(x) + " " + real(y) + "\r\n";
    WrapState wrapped = load_points(file), literal = wrapped;
    EXPECT_TRUE(thin_sliver(wrapped)) << kind;
    std::feclearexcept(FE_ALL_EXCEPT);
    wrap_hull(wrapped);
    wrap_hull_literal(literal);
    EXPECT_EQ(hull_list(wrapped), hull_list(literal)) << kind;
    if (name.starts_with("parabola")) {
      EXPECT_FALSE(wrap_hull_literal_within(literal, 64)) << kind;
    } else {
      EXPECT_TRUE(wrap_hull_literal_within(literal, 64)) << kind;
    }
  }
  EXPECT_FALSE(thin_sliver(load_points("3\r\n0 0\r\n1 0\r\n0 0.000001\r\n")));
}

}  // namespace

namespace {

using Points = std::vector<std::pair<long double, long double>>;

std::string file_of(const Points& points) {
  std::string file = std::to_string(points.size()) + "\r\n";
  for (const auto& [x, y] : points) file += real(x) + " " + real(y) + "\r\n";
  return file;
}

long double thousandths(long double v) { return std::round(v * 1000) / 1000; }

// Every lattice point of x^2 + y^2 = r2 (r2 = 5^4 13^2 = 105625 has 60 of them).
Points lattice_circle(long long r2, long double shift_x, long double shift_y) {
  Points points;
  const auto r = static_cast<long long>(std::sqrt(static_cast<double>(r2))) + 1;
  for (long long x = -r; x <= r; ++x)
    for (long long y = -r; y <= r; ++y)
      if (x * x + y * y == r2) points.push_back({x + shift_x, y + shift_y});
  return points;
}

// Point sets where the sorted table, its ties and its file positions matter:
// nearly every point a hull vertex, equal points in every file position,
// points that only the 80-bit coordinates tell apart.
Points adversarial_set(const std::string& kind, std::mt19937_64& random) {
  std::uniform_real_distribution<long double> unit(-1, 1);
  const long double pi = std::numbers::pi_v<long double>;
  Points points;
  if (kind == "circle" || kind == "circle, copies everywhere") {
    for (int i = 0; i < 3000; ++i) {
      const long double angle = pi * unit(random);
      points.push_back({thousandths(std::cos(angle) * 49999), thousandths(std::sin(angle) * 49999)});
    }
  } else if (kind == "lattice circle" || kind == "lattice circle at 40000" || kind == "lattice circle near 1e-15") {
    const long double shift = kind == "lattice circle at 40000" ? 40000 : kind == "lattice circle" ? 0 : 1e-15L;
    const Points circle = lattice_circle(105625, shift, -shift);
    for (int copy = 0; copy < 30; ++copy) points.insert(points.end(), circle.begin(), circle.end());
  } else if (kind == "line") {  // on a line of the decimal grid, so nearly collinear in binary
    for (int i = 0; i < 3000; ++i) {
      const auto t = static_cast<long double>(random() % 20000);
      points.push_back({thousandths(-9999.5L + t * 0.731L), thousandths(-7000.25L + t * 0.389L)});
    }
  } else if (kind == "vertical line") {
    for (int i = 0; i < 2000; ++i) points.push_back({1.5L, thousandths(unit(random) * 40000)});
  } else if (kind == "rows 1e-15" || kind == "rows 1e-6") {
    const long double step = kind == "rows 1e-6" ? 1e-6L : 1e-15L;
    for (int i = 0; i < 3000; ++i)
      points.push_back({thousandths(unit(random) * 49999), static_cast<long double>(random() % 8) * step});
  } else if (kind == "far clusters" || kind == "far clusters, a bridge between") {
    for (int i = 0; i < 3000; ++i) {
      const long double side = random() % 2 == 0 ? 1 : -1;
      points.push_back({thousandths(side * 45000 + unit(random) * 4), thousandths(side * 15000 + unit(random) * 4)});
    }
    // Most points deep inside: the steps that scan every point read the file's table.
    for (int i = 0; kind != std::string("far clusters") && i < 6000; ++i) {
      const long double t = unit(random) * 0.9L;
      points.push_back({thousandths(t * 45000), thousandths(t * 15000 + unit(random))});
    }
  } else if (kind == "picometres apart") {
    for (int i = 0; i < 2000; ++i) {
      const long double angle = pi * unit(random);
      points.push_back({std::round((40000.5L + std::cos(angle) * 1e-10L) * 1e12L) / 1e12L,
                        std::round((-30000.25L + std::sin(angle) * 1e-10L) * 1e12L) / 1e12L});
    }
  } else if (kind == "disk") {
    while (points.size() < 4000) {
      const long double x = unit(random), y = unit(random);
      if (x * x + y * y <= 1) points.push_back({thousandths(x * 49999), thousandths(y * 49999)});
    }
  } else if (kind == "square") {
    for (int i = 0; i < 4000; ++i)
      points.push_back({thousandths(unit(random) * 49999), thousandths(unit(random) * 49999)});
  } else if (kind == "gauss") {
    std::normal_distribution<long double> normal(0, 8000);
    for (int i = 0; i < 4000; ++i) points.push_back({thousandths(normal(random)), thousandths(normal(random))});
  }
  // Copies of points in every position of the file, the extremes' among them.
  const bool everywhere = kind == "circle, copies everywhere";
  const std::size_t copies = everywhere ? points.size() : points.size() / 10;
  for (std::size_t i = 0; i < copies; ++i) points.push_back(points[random() % points.size()]);
  std::shuffle(points.begin(), points.end(), random);
  if (everywhere) {
    const auto [low, high] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
      return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    const auto lowest = *low, highest = *high;
    points.insert(points.begin(), {highest, lowest});
    points.insert(points.end(), {lowest, highest});
  }
  return points;
}

// The sector wrap gives the literal wrap's list and circle, and leaves the
// point table as it found it, whether its sorted table held every point or
// only those outside the inner polygon.
TEST(WrapcircleSectorWrap, SameAsTheLiteralWrapOnAdversarialSets) {
  std::mt19937_64 random(14);
  for (const char* kind :
       {"circle", "circle, copies everywhere", "lattice circle", "lattice circle at 40000", "lattice circle near 1e-15",
        "line", "vertical line", "rows 1e-15", "rows 1e-6", "far clusters", "far clusters, a bridge between",
        "picometres apart", "disk", "square", "gauss"}) {
    const std::string file = file_of(adversarial_set(kind, random));
    WrapState st = load_points(file), before = st;
    std::feclearexcept(FE_ALL_EXCEPT);
    wrap_hull_by_sectors(st);
    ASSERT_EQ(st.points.size(), before.points.size()) << kind;
    for (std::size_t i = 0; i < st.points.size(); ++i)
      ASSERT_TRUE(same_bits(st.points[i].x, before.points[i].x) && same_bits(st.points[i].y, before.points[i].y))
          << kind << " point " << i;
    EXPECT_EQ(outcome(file, true), outcome(file, false)) << kind;
  }
}

// The passes in parts, on any number of threads, give the one-thread list
// and circle and give the table back as it was.
TEST(WrapcircleSectorWrap, SameOnEveryThreadCount) {
  std::mt19937_64 random(15);
  std::vector<std::string> files;
  for (const char* kind : {"circle", "circle, copies everywhere", "lattice circle", "line", "vertical line",
                           "rows 1e-6", "far clusters", "picometres apart", "disk"})
    files.push_back(file_of(adversarial_set(kind, random)));
  for (int trial = 0; trial < 26; ++trial) files.push_back(random_file(random, trial));
  for (const std::string& file : files) {
    const std::string reference = outcome(file, true);
    for (const unsigned threads : {2u, 3u, 7u, 16u}) {
      ASSERT_EQ(outcome(file, true, threads), reference) << threads << " threads\n" << file.substr(0, 200);
      WrapState st = load_points(file), before = st;
      st.options.threads = threads;
      st.options.parallel_from = 0;
      std::feclearexcept(FE_ALL_EXCEPT);
      wrap_hull_by_sectors(st);
      for (std::size_t i = 0; i < st.points.size(); ++i)
        ASSERT_TRUE(same_bits(st.points[i].x, before.points[i].x) && same_bits(st.points[i].y, before.points[i].y));
    }
  }
}

// A diamond whose sides hold lattice points in line, each corner also written
// with a zero of the other sign: the steps along a side tie, and the up chain
// can end on the highest point by other bits than the ones the reader kept,
// where the down chain walked beside it is walked again.
TEST(WrapcircleSectorWrap, ChainsOnThreadsWhereCornersTieAndZerosDiffer) {
  std::mt19937_64 random(16);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::string> lines;
    for (int k = -6; k <= 6; ++k) {
      const int h = 6 - std::abs(k);
      for (const int y : {h, -h})
        if (random() % 3 != 0) lines.push_back(std::to_string(k) + " " + std::to_string(y));
      if (random() % 2 == 0)
        lines.push_back(std::to_string(k) + " " + std::to_string(static_cast<int>(random() % 5) - 2));
    }
    for (const char* corner : {"0 6", "-0 6", "0 -6", "-0 -6", "6 0", "6 -0", "-6 0", "-6 -0"})
      for (int copies = static_cast<int>(random() % 3); copies > 0; --copies) lines.push_back(corner);
    std::shuffle(lines.begin(), lines.end(), random);
    std::string file = std::to_string(lines.size()) + "\r\n";
    for (const std::string& line : lines) file += line + "\r\n";
    const std::string literal = outcome(file, false);
    for (const unsigned threads : {1u, 2u}) ASSERT_EQ(outcome(file, true, threads), literal) << threads << "\n" << file;
  }
}

}  // namespace
