// bench_library_circle FILE [RUNS]: the exact smallest circle of a point file's integer points
// held in memory, by circles::smallest_circle and by CGAL's Min_circle_2 over an exact kernel,
// on the same points; the file is read once, before either clock starts. Prints the median
// wall time of each and both circles.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Random.h>

#include <circles/circles.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "floor_parse.h"

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using MinCircle = CGAL::Min_circle_2<CGAL::Min_circle_2_traits_2<Kernel>>;

double median_seconds(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_library_circle FILE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const auto values = bench::read_coordinates<std::int64_t>(bench::read_whole_file(argv[1]));
  if (!values) {
    std::fprintf(stderr, "bench_library_circle: %s: not a point file of integers\n", argv[1]);
    return 1;
  }
  std::vector<circles::Point> points;
  points.reserve(values->size() / 2);
  for (std::size_t i = 0; i < values->size(); i += 2) points.push_back({(*values)[i], (*values)[i + 1]});
  circles::Circle ours;
  const double library = median_seconds(runs, [&] { ours = circles::smallest_circle(points); });
  // Doubles hold every coordinate of the benchmark exactly (integers below 2^53).
  std::vector<Kernel::Point_2> cgal_points;
  cgal_points.reserve(points.size());
  for (const auto& p : points) cgal_points.emplace_back(static_cast<double>(p.x), static_cast<double>(p.y));
  double cgal_r = 0;
  const double cgal = median_seconds(runs, [&] {
    CGAL::Random random(20261220);  // shuffled, as its documentation advises, the same each run
    const MinCircle circle(cgal_points.begin(), cgal_points.end(), true, random);
    cgal_r = std::sqrt(CGAL::to_double(circle.circle().squared_radius()));
  });
  std::printf("points %zu\nlibrary %.3f s: %s %s %s\ncgal %.3f s: r %.3f\n", points.size(), library,
              ours.x_text.c_str(), ours.y_text.c_str(), ours.r_text.c_str(), cgal, cgal_r);
  return 0;
}
