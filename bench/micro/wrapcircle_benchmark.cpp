#include <benchmark/benchmark.h>

#include <cfenv>
#include <memory>
#include <string>

#include "inputs.h"
#include "whole_runs.h"
#include "wrapcircle.h"

using namespace wrapcircle;

namespace {

void register_routines(const std::string& shape, long long points) {
  const std::string suffix = "/" + shape + "/" + std::to_string(points);
  auto text = std::make_shared<std::string>();
  auto st = std::make_shared<WrapState>();
  const auto prepare = [text, st, shape, points] {
    if (text->empty()) {
      *text = bench::point_file(shape, points, bench::Coordinates::real);
      common::MemoryByteSource source(*text);
      read_points(*st, source);
    }
  };

  // The reader over the whole file: tokens, line skips and the extremes.
  benchmark::RegisterBenchmark(("wrapcircle_read_points" + suffix).c_str(), [text, prepare](benchmark::State& state) {
    prepare();
    for (auto _ : state) {
      WrapState fresh;
      common::MemoryByteSource source(*text);
      read_points(fresh, source);
      benchmark::DoNotOptimize(fresh.highest_index);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text->size()));
  })->Unit(benchmark::kMillisecond);

  // The whole sector wrap: the inner polygon, the exact hull, the sectors and every step.
  benchmark::RegisterBenchmark(("wrapcircle_wrap_by_sectors" + suffix).c_str(), [st, prepare](benchmark::State& state) {
    prepare();
    for (auto _ : state) {
      std::feclearexcept(FE_ALL_EXCEPT);
      benchmark::DoNotOptimize(wrap_hull_by_sectors(*st));
    }
    state.SetItemsProcessed(state.iterations() * st->point_count);
  })->Unit(benchmark::kMillisecond);

  // One literal step: every point's up cosine from the lowest point, as the literal wrap scans them.
  benchmark::RegisterBenchmark(("wrapcircle_literal_step" + suffix).c_str(), [st, prepare](benchmark::State& state) {
    prepare();
    for (auto _ : state) {
      long double best = -1;
      for (std::int32_t j = 1; j <= st->point_count; ++j) {
        const ExtPoint& p = st->points[j];
        if (same_point(p, st->lowest) || p.y < st->lowest.y) continue;
        const long double cosine = up_cosine(st->lowest, p);
        if (cosine >= best) best = cosine;
      }
      benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * st->point_count);
  })->Unit(benchmark::kMillisecond);

  // The angle iteration over the wrapped hull, with each vertex search.
  for (const VertexSearch search : {VertexSearch::pruned, VertexSearch::literal}) {
    const std::string name =
        search == VertexSearch::pruned ? "wrapcircle_find_circle" : "wrapcircle_find_circle_literal";
    benchmark::RegisterBenchmark((name + suffix).c_str(), [st, prepare, search](benchmark::State& state) {
      prepare();
      std::feclearexcept(FE_ALL_EXCEPT);
      wrap_hull(*st);  // afresh: the sector wrap's benchmark leaves its own list
      for (auto _ : state) {
        std::feclearexcept(FE_ALL_EXCEPT);
        find_circle(*st, search);
        benchmark::DoNotOptimize(st->circle_r);
      }
      state.SetItemsProcessed(state.iterations() * st->hull_count);
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

void register_program_benchmarks(long long points) {
  // The sector wrap costs n log n on every shape, all-hull ones too.
  bench::register_whole_runs(
      {"wrapcircle", [](common::ByteSource& input) { return run_wrapcircle(input); }, bench::Coordinates::real, false},
      points);
  for (const std::string& shape : bench::benchmark_shapes()) register_routines(shape, points);
}
