// The point files the benchmarks run on: the point generator's shapes and the
// adversarial ones, as integers within ±10^9 or reals within ±49,999 with three
// decimals, CR LF line ends. The same arguments give the same bytes everywhere.
#pragma once

#include <string>
#include <vector>

namespace bench {

enum class Coordinates { integer, real };

// The point generator's shapes: square, disk, gauss, cluster, circle, line.
bool is_generator_shape(const std::string& shape);
// Every shape the benchmark runs, the generator's first.
const std::vector<std::string>& benchmark_shapes();
// Shapes on which every point is a hull vertex or sits on the circle.
bool is_all_hull_shape(const std::string& shape);

// The whole point file; throws std::invalid_argument for an unknown shape.
std::string point_file(const std::string& shape, long long count, Coordinates coordinates);

}  // namespace bench
