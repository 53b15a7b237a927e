/*
 * Registers two benchmarks for each shape, timing a plain parse and the program's whole core over
 * the same bytes. Both closures hold one Input through a shared_ptr, so it outlives the
 * registering loop, and whichever runs first builds its text.
 */
#include "whole_runs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "floor_parse.h"

namespace bench {
namespace {

// Generated on first use and kept for the floor and the core alike.
struct Input {
  std::string shape;
  long long points;
  Coordinates coordinates;
  std::string text;

  // Call this before count_points, which reads the text's size directly and would count zero
  // bytes.
  const std::string& bytes() {
    if (text.empty()) text = point_file(shape, points, coordinates);
    return text;
  }
};

void count_points(benchmark::State& state, const Input& input) {
  state.SetItemsProcessed(state.iterations() * input.points);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text.size()));
}

}  // namespace

void register_whole_runs(const CoreUnderTest& program, long long points) {
  for (const std::string& shape : benchmark_shapes()) {
    // With 1000000 points a reduced shape runs on 20000; with 20000 the share of 400 is raised to
    // 1000.
    const long long count =
        program.quadratic_on_all_hull && is_all_hull_shape(shape) ? std::max(1000LL, points / 50) : points;
    auto input = std::make_shared<Input>(Input{shape, count, program.coordinates, {}});
    const std::string suffix = "/" + shape + "/" + std::to_string(count);

    benchmark::RegisterBenchmark(("floor" + suffix).c_str(), [input](benchmark::State& state) {
      // Fetched before the timed loop, so generating the file is not measured.
      const std::string& bytes = input->bytes();
      for (auto _ : state) benchmark::DoNotOptimize(parse_points(bytes, input->coordinates));
      count_points(state, *input);
    })->Unit(benchmark::kMillisecond);

    const Core core = program.core;
    benchmark::RegisterBenchmark((program.name + suffix).c_str(), [input, core](benchmark::State& state) {
      const std::string& bytes = input->bytes();
      for (auto _ : state) {
        common::MemoryByteSource source(bytes);
        common::RunOutcome outcome = core(source);
        // SkipWithError does not leave the loop by itself, hence the break.
        if (outcome.error) {
          state.SkipWithError(outcome.error->what.c_str());
          break;
        }
        benchmark::DoNotOptimize(outcome.circle_text.data());
      }
      count_points(state, *input);
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
