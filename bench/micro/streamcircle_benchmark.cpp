/*
 * Times streamcircle as whole runs, then its tokenizer and its hull-and-circle update on each
 * shape, and finally the circle repair alone on a synthetic hull. The points of a shape are
 * generated and parsed once, before the timed loop of the first benchmark that needs them, and
 * shared by the rest. Each routine is registered twice, as the run uses it and in its literal
 * form, on identical input.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "inputs.h"
#include "streamcircle.h"
#include "whole_runs.h"

using namespace streamcircle;

namespace {

// x[i] and y[i] belong to one point; text is kept as well because the tokenizer benchmarks read it
// again.
struct Points {
  std::string text;
  std::vector<std::int32_t> x, y;
};

// The shape's point file and its points, made once on first use.
std::shared_ptr<Points> points_of(const std::string& shape, long long count) {
  auto points = std::make_shared<Points>();
  points->text = bench::point_file(shape, count, bench::Coordinates::integer);
  common::MemoryByteSource source(points->text);
  PointReader reader(source);
  std::int32_t value = 0;
  // The leading count is read only to step past it. The loop then takes whole pairs until a read
  // fails, so a lone last number would not be stored.
  reader.read_integer(value);
  for (std::int32_t a = 0, b = 0; reader.read_integer(a) && reader.read_integer(b);) {
    points->x.push_back(a);
    points->y.push_back(b);
  }
  return points;
}

// The polygon phase from the first three points, which none of the shapes has on one line.
template <bool literal>
void offer_all(const Points& points) {
  StreamState st;
  const std::size_t n = points.x.size();
  // A hull has at most as many vertices as there are points, so n entries are enough and the
  // arrays never need to grow.
  st.hull_x.reset(new std::int32_t[n]);
  st.hull_y.reset(new std::int32_t[n]);
  st.hull_size = 2;
  for (int i = 0; i < 2; ++i) st.hull_x[i] = points.x[i], st.hull_y[i] = points.y[i];
  // Both variants insert the third point literally, so they enter the loop with the same hull and
  // circle. Points 0 to 2 are read without a check, so the set must hold at least three.
  repair_circle_literal(st, insert_hull_point_literal(st, points.x[2], points.y[2]));
  for (std::size_t i = 3; i < n; ++i) {
    const std::int32_t x = points.x[i], y = points.y[i];
    const std::int32_t position = literal ? insert_hull_point_literal(st, x, y) : insert_hull_point(st, x, y);
    // A negative position skips the distance altogether. The comparison is strict, so a point
    // exactly on the circle causes no repair.
    if (position >= 0 && squared_distance_from_centre(st, x, y) > st.radius_sq) {
      if (literal) repair_circle_literal(st, position);
      else repair_circle(st, position);
    }
  }
  benchmark::DoNotOptimize(st.radius_sq);
}

void register_routines(const std::string& shape, long long count) {
  // The literal hull scan costs points x hull vertices: fewer points where all are vertices.
  if (bench::is_all_hull_shape(shape)) count = std::max(1000LL, count / 50);
  // Built after the reduction, so the name shows the count really used: with 100000 points the
  // circle shape runs as /circle/2000, and with 50000 or fewer as /circle/1000.
  const std::string suffix = "/" + shape + "/" + std::to_string(count);
  auto points = std::make_shared<std::shared_ptr<Points>>();
  const auto prepare = [points, shape, count] {
    if (!*points) *points = points_of(shape, count);
    return *points;
  };

  // The tokenizer over the whole file, with the pointer path and byte by byte.
  for (const bool literal : {false, true}) {
    benchmark::RegisterBenchmark(
        (std::string(literal ? "streamcircle_tokens_literal" : "streamcircle_tokens") + suffix).c_str(),
        [prepare, literal](benchmark::State& state) {
          const auto set = prepare();
          for (auto _ : state) {
            common::MemoryByteSource source(set->text);
            PointReader reader(source);
            std::int32_t value = 0;
            std::int64_t sum = 0;
            while (literal ? reader.read_integer_literal(value) : reader.read_integer(value)) sum += value;
            benchmark::DoNotOptimize(sum);
          }
          state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(set->text.size()));
        })
        ->Unit(benchmark::kMillisecond);
  }

  // Every point through the hull update and the repair, as the run does it and literally.
  for (const bool literal : {false, true}) {
    benchmark::RegisterBenchmark(
        (std::string(literal ? "streamcircle_hull_literal" : "streamcircle_hull") + suffix).c_str(),
        [prepare, literal](benchmark::State& state) {
          const auto set = prepare();
          for (auto _ : state) literal ? offer_all<true>(*set) : offer_all<false>(*set);
          state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set->x.size()));
        })
        ->Unit(benchmark::kMillisecond);
  }
}

// One repair on a hull of points on a circle, from random positions.
void register_repair(std::int32_t hull_size) {
  for (const bool literal : {false, true}) {
    benchmark::RegisterBenchmark(
        (std::string(literal ? "streamcircle_repair_literal/" : "streamcircle_repair/") + std::to_string(hull_size))
            .c_str(),
        [hull_size, literal](benchmark::State& state) {
          StreamState st;
          st.hull_x.reset(new std::int32_t[hull_size]);
          st.hull_y.reset(new std::int32_t[hull_size]);
          st.hull_size = hull_size;
          for (std::int32_t i = 0; i < hull_size; ++i) {
            // Vertices are spread evenly over a full turn: with hull_size 4, i = 1 gives a quarter
            // turn and the point (0, 1000000000). That radius fits in 32 bits, and at 100000
            // vertices neighbours are still about 62832 units apart, so truncation does not merge
            // them.
            const double angle = 6.283185307179586 * i / hull_size;
            st.hull_x[i] = static_cast<std::int32_t>(1e9 * std::cos(angle));
            st.hull_y[i] = static_cast<std::int32_t>(1e9 * std::sin(angle));
          }
          // The fixed seed gives both variants the same sequence of positions.
          std::mt19937 random(1);
          for (auto _ : state) {
            const auto k = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(hull_size));
            // st lives across iterations, so each repair starts from the circle the previous one
            // left.
            literal ? repair_circle_literal(st, k) : repair_circle(st, k);
            benchmark::DoNotOptimize(st.radius_sq);
          }
          state.SetItemsProcessed(state.iterations() * hull_size);
        })
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

void register_program_benchmarks(long long points) {
  bench::register_whole_runs({"streamcircle", [](common::ByteSource& input) { return run_streamcircle(input); },
                              bench::Coordinates::integer, true},
                             points);
  for (const std::string& shape : bench::benchmark_shapes()) register_routines(shape, points);
  // The size is fixed, so --points does not affect the repair benchmarks.
  register_repair(100000);
}
