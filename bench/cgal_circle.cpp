// bench_cgal_circle FILE [--real | --decimals]: the exact smallest enclosing circle of a
// point file by CGAL's Min_circle_2 over an exact kernel, as a user would
// otherwise compute it, file read and parse included. Prints "x y r" (rounded).
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Random.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "floor_parse.h"

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using MinCircle = CGAL::Min_circle_2<CGAL::Min_circle_2_traits_2<Kernel>>;

template <typename Number>
bool read_points(const std::string& text, std::vector<Kernel::Point_2>& points) {
  const auto values = bench::read_coordinates<Number>(text);
  if (!values) return false;
  points.reserve(values->size() / 2);
  // Doubles hold every coordinate of the benchmark exactly (integers below 2^53).
  for (std::size_t i = 0; i < values->size(); i += 2) {
    points.emplace_back(static_cast<double>((*values)[i]), static_cast<double>((*values)[i + 1]));
  }
  return true;
}

// Plain decimals ([-]digits[.digits]) read exactly: each coordinate as an
// integer count of 10^-D, D the most decimals in the file, held exactly by a
// double while below 2^53. The circle of the scaled points is the exact
// circle scaled, so it is divided by 10^D when printed. False for anything else.
bool read_decimal_points(const std::string& text, std::vector<Kernel::Point_2>& points, int& decimals) {
  const char* at = text.data();
  const char* const end = at + text.size();
  auto token = [&](std::int64_t& digits, int& places) {
    while (at != end && static_cast<unsigned char>(*at) <= ' ') ++at;
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    digits = 0, places = -1;
    int count = 0;
    for (; at != end && ((*at >= '0' && *at <= '9') || (*at == '.' && places < 0)); ++at) {
      if (*at == '.') {
        places = 0;
        continue;
      }
      if (++count > 15) return false;
      digits = digits * 10 + (*at - '0');
      if (places >= 0) ++places;
    }
    if (count == 0 || (at != end && static_cast<unsigned char>(*at) > ' ')) return false;
    places = std::max(places, 0);
    if (negative) digits = -digits;
    return true;
  };
  std::int64_t count;
  int places;
  if (!token(count, places) || places != 0 || count < 1) return false;
  std::vector<std::pair<std::int64_t, int>> values(static_cast<std::size_t>(2 * count));
  decimals = 0;
  for (auto& [digits, value_places] : values) {
    if (!token(digits, value_places)) return false;
    decimals = std::max(decimals, value_places);
  }
  auto scaled = [&](const std::pair<std::int64_t, int>& value, double& out) {
    double v = static_cast<double>(value.first);
    for (int i = value.second; i < decimals; ++i) v *= 10;
    out = v;
    return std::fabs(v) < 0x1p53;
  };
  points.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < values.size(); i += 2) {
    double x, y;
    if (!scaled(values[i], x) || !scaled(values[i + 1], y)) return false;
    points.emplace_back(x, y);
  }
  return true;
}

int main(int argc, char** argv) {
  const bool real = argc == 3 && std::strcmp(argv[2], "--real") == 0;
  const bool exact_decimals = argc == 3 && std::strcmp(argv[2], "--decimals") == 0;
  if (argc != 2 && !real && !exact_decimals) {
    std::fprintf(stderr, "usage: bench_cgal_circle FILE [--real | --decimals]\n");
    return 2;
  }
  std::vector<Kernel::Point_2> points;
  int decimals = 0;
  try {
    const std::string text = bench::read_whole_file(argv[1]);
    if (!(exact_decimals ? read_decimal_points(text, points, decimals)
          : real         ? read_points<double>(text, points)
                         : read_points<std::int64_t>(text, points))) {
      std::fprintf(stderr, "bench_cgal_circle: %s: not a point file\n", argv[1]);
      return 1;
    }
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "bench_cgal_circle: %s\n", error.what());
    return 1;
  }
  // Shuffled, as the documentation advises for its expected linear time; a fixed seed repeats the work.
  CGAL::Random random(20261220);
  const MinCircle circle(points.begin(), points.end(), true, random);
  const auto& c = circle.circle();
  const double unit = std::pow(10.0, decimals);
  std::printf("%.3f %.3f %.3f\n", CGAL::to_double(c.center().x()) / unit, CGAL::to_double(c.center().y()) / unit,
              std::sqrt(CGAL::to_double(c.squared_radius())) / unit);
  return 0;
}
