// bench_cgal_circle FILE [--real]: the exact smallest enclosing circle of a
// point file by CGAL's Min_circle_2 over an exact kernel, as a user would
// otherwise compute it, file read and parse included. Prints "x y r" (rounded).
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Random.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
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

int main(int argc, char** argv) {
  const bool real = argc == 3 && std::strcmp(argv[2], "--real") == 0;
  if (argc != 2 && !real) {
    std::fprintf(stderr, "usage: bench_cgal_circle FILE [--real]\n");
    return 2;
  }
  std::vector<Kernel::Point_2> points;
  try {
    const std::string text = bench::read_whole_file(argv[1]);
    if (!(real ? read_points<double>(text, points) : read_points<std::int64_t>(text, points))) {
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
  std::printf("%.3f %.3f %.3f\n", CGAL::to_double(c.center().x()), CGAL::to_double(c.center().y()),
              std::sqrt(CGAL::to_double(c.squared_radius())));
  return 0;
}
