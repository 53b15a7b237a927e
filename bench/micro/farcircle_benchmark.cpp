/*
 * Registers the farcircle timings with Google Benchmark: whole runs first, then for each shape the
 * tokenizer, a single pass and the full sequence of passes. Registration stores only closures over
 * shared pointers; the points are generated when the first benchmark of a shape runs, outside its
 * timed loop. Fast and literal variants are fed the same input, so their times can be compared
 * directly.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "farcircle.h"
#include "farcircle_testing.h"
#include "inputs.h"
#include "whole_runs.h"

using namespace farcircle;

namespace {

// The points of one shape, read once and kept for every pass benchmark.
std::shared_ptr<FarState> points_of(const std::string& shape, long long points) {
  auto st = std::make_shared<FarState>();
  const std::string text = bench::point_file(shape, points, bench::Coordinates::integer);
  common::MemoryByteSource source(text);
  read_points(*st, source);
  return st;
}

// The closures hold text and st by shared pointer, which keeps both alive after this function
// returns and lets every benchmark of the shape use one copy.
void register_routines(const std::string& shape, long long points) {
  const std::string suffix = "/" + shape + "/" + std::to_string(points);
  auto text = std::make_shared<std::string>();
  auto st = std::make_shared<FarState>();
  const auto prepare = [text, st, shape, points] {
    // Non-empty text marks both objects as filled, so later calls cost only this test.
    if (text->empty()) {
      *text = bench::point_file(shape, points, bench::Coordinates::integer);
      *st = *points_of(shape, points);
    }
  };

  // The tokenizer over the whole file, block by block, with the pointer path and byte by byte.
  for (const bool literal : {false, true}) {
    benchmark::RegisterBenchmark(
        (std::string(literal ? "farcircle_tokens_literal" : "farcircle_tokens") + suffix).c_str(),
        [text, prepare, literal](benchmark::State& state) {
          prepare();
          for (auto _ : state) {
            common::MemoryByteSource source(*text);
            PointReader reader(source);
            std::int32_t value = 0;
            std::int64_t sum = 0;
            while (literal ? reader.read_integer_literal(value) : reader.read_integer(value)) sum += value;
            benchmark::DoNotOptimize(sum);
          }
          state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text->size()));
        })
        ->Unit(benchmark::kMillisecond);
  }

  // One pass from the first point, on the sums with the filter and with a root at every point.
  benchmark::RegisterBenchmark(("farcircle_pass" + suffix).c_str(), [st, prepare](benchmark::State& state) {
    prepare();
    for (auto _ : state) {
      // The results start from zero in each iteration, so no pass begins with what the one before
      // it found.
      double maximum = 0;
      long double tx = 0, ty = 0;
      farthest_pass(*st, st->x[0], st->y[0], 1, maximum, tx, ty, Reference::fixed);
      benchmark::DoNotOptimize(tx);
    }
    state.SetItemsProcessed(state.iterations() * st->num);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("farcircle_pass_literal" + suffix).c_str(), [st, prepare](benchmark::State& state) {
    prepare();
    for (auto _ : state) {
      long double maximum = 0, tx = 0, ty = 0;
      const long double x0 = st->x[0], y0 = st->y[0];
      farthest_pass_literal(*st, x0, y0, 1, maximum, tx, ty);
      benchmark::DoNotOptimize(tx);
    }
    state.SetItemsProcessed(state.iterations() * st->num);
  })->Unit(benchmark::kMicrosecond);
  // All seven passes and the decision.
  benchmark::RegisterBenchmark(("farcircle_passes" + suffix).c_str(), [st, prepare](benchmark::State& state) {
    prepare();
    for (auto _ : state) {
      // Only the input is copied, with the clock stopped. Everything else in run keeps its initial
      // value, so each iteration starts as a new run would and find_far_pair must come before
      // decide_circle.
      state.PauseTiming();
      FarState run;
      run.num = st->num;
      run.x = st->x;
      run.y = st->y;
      state.ResumeTiming();
      find_far_pair(run);
      benchmark::DoNotOptimize(decide_circle(run));
    }
    state.SetItemsProcessed(state.iterations() * st->num);
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace

// The micro benchmarks' main calls this by name once it has taken --points out of the arguments,
// so a binary links exactly one file that defines it.
void register_program_benchmarks(long long points) {
  bench::register_whole_runs(
      {"farcircle", [](common::ByteSource& input) { return run_farcircle(input); }, bench::Coordinates::integer, false},
      points);
  for (const std::string& shape : bench::benchmark_shapes()) register_routines(shape, points);
}
