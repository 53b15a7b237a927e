/*
 * Times the steps of the program one by one, next to whole runs of it. For each shape the input of
 * every step is prepared once, on first use, and kept as snapshots taken between steps; a
 * benchmark then starts from the snapshot its step would receive. Steps that change their state in
 * place work on a copy made while the clock is stopped. Several steps have a literal counterpart,
 * run on the same snapshot for comparison.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "inputs.h"
#include "program.h"
#include "program_testing.h"
#include "whole_runs.h"

using namespace program;

namespace {

// The state of one shape after a step of the run, made once and copied for each iteration.
struct Prepared {
  std::string text;
  // read is the state after ReadPoints, kept after the interior points are dropped and the rest
  // sorted, and hull after BuildHull and ConvertHull.
  ProgramState read, kept, hull;
};

// Runs the steps in the program's order and copies the state before the next step changes it, so
// the earlier snapshots stay as they were.
std::shared_ptr<Prepared> prepare(const std::string& shape, long long points) {
  auto p = std::make_shared<Prepared>();
  p->text = bench::point_file(shape, points, bench::Coordinates::integer);
  common::MemoryByteSource source(p->text);
  ReadPoints(p->read, source);
  p->kept = p->read;
  DropInteriorPoints(p->kept);
  // Count is read after the drop, so the sort covers what the drop left. Positions run from 1 to
  // Count inclusive.
  SortPoints(p->kept, 1, p->kept.Count);
  p->hull = p->kept;
  p->hull.HullCount = BuildHull(p->hull);
  ConvertHull(p->hull);
  return p;
}

// The outer pointer of slot is shared by all benchmarks of a shape and the inner one is null until
// the first of them runs. The closure's copy of slot is const, but the inner pointer it leads to
// can still be assigned. Body is called through a const copy too, so a mutable lambda would not
// compile.
template <class Body>
void add(const std::string& name, const std::string& suffix, std::shared_ptr<std::shared_ptr<Prepared>> slot,
         std::string shape, long long points, Body body) {
  benchmark::RegisterBenchmark((name + suffix).c_str(), [=](benchmark::State& state) {
    if (!*slot) *slot = prepare(shape, points);
    body(state, **slot);
  })->Unit(benchmark::kMicrosecond);
}

void register_routines(const std::string& shape, long long points) {
  const std::string suffix = "/" + shape + "/" + std::to_string(points);
  auto slot = std::make_shared<std::shared_ptr<Prepared>>();
  // The reader: every line at once where it can, and token by token.
  add("program_read_points", suffix, slot, shape, points, [](benchmark::State& state, Prepared& p) {
    for (auto _ : state) {
      // The state is built and destroyed inside the timed loop, so its allocation counts as part
      // of reading.
      ProgramState S;
      common::MemoryByteSource source(p.text);
      ReadPoints(S, source);
      benchmark::DoNotOptimize(S.Points.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.text.size()));
  });
  add("program_read_tokens", suffix, slot, shape, points, [](benchmark::State& state, Prepared& p) {
    for (auto _ : state) {
      common::MemoryByteSource source(p.text);
      PointReader reader(source);
      std::int32_t value = 0;
      std::int64_t sum = 0;
      while (reader.ReadInteger(value)) sum += value;
      benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.text.size()));
  });
  add("program_drop_interior", suffix, slot, shape, points, [](benchmark::State& state, Prepared& p) {
    for (auto _ : state) {
      state.PauseTiming();
      // The drop works in place; without a new copy, every iteration after the first would get
      // points already thinned out.
      ProgramState S = p.read;
      state.ResumeTiming();
      DropInteriorPoints(S);
      benchmark::DoNotOptimize(S.Count);
    }
    state.SetItemsProcessed(state.iterations() * p.read.Count);
  });
  // Both sorts on every point read, so that the all-hull case shows on each shape.
  for (const bool radix : {true, false}) {
    add(radix ? "program_radix_sort" : "program_comparison_sort", suffix, slot, shape, points,
        [radix](benchmark::State& state, Prepared& p) {
          for (auto _ : state) {
            state.PauseTiming();
            // A new copy again, or all but the first iteration would sort points already in order.
            ProgramState S = p.read;
            state.ResumeTiming();
            radix ? SortPoints(S, 1, S.Count) : SortPointsLiteral(S, 1, S.Count);
            benchmark::DoNotOptimize(S.Points.data());
          }
          state.SetItemsProcessed(state.iterations() * p.read.Count);
        });
  }
  add("program_build_hull", suffix, slot, shape, points, [](benchmark::State& state, Prepared& p) {
    for (auto _ : state) {
      state.PauseTiming();
      ProgramState S = p.kept;
      state.ResumeTiming();
      benchmark::DoNotOptimize(BuildHull(S));
    }
    state.SetItemsProcessed(state.iterations() * p.kept.Count);
  });
  // One search over the whole hull for the first side, the kept distances measured afresh each time.
  add("program_scan_vertices", suffix, slot, shape, points, [](benchmark::State& state, Prepared& p) {
    const ProgramState& S = p.hull;
    // Side 1-2 needs a third vertex to search for. Shape equal repeats a single point, so a hull
    // this small can occur; it is then reported as an error instead of a time.
    if (S.HullCount < 3) return state.SkipWithError("fewer than three hull vertices");
    // Measured once before the loop, so that only the scan is timed.
    const long double DAB = Dist2(S, 1, 2);
    for (auto _ : state) {
      SideDistances distances;
      benchmark::DoNotOptimize(ScanVertices(S, 1, 2, DAB, distances));
    }
    state.SetItemsProcessed(state.iterations() * S.HullCount);
  });
  add("program_scan_vertices_literal", suffix, slot, shape, points, [](benchmark::State& state, Prepared& p) {
    const ProgramState& S = p.hull;
    if (S.HullCount < 3) return state.SkipWithError("fewer than three hull vertices");
    const long double DAB = Dist2(S, 1, 2);
    for (auto _ : state) benchmark::DoNotOptimize(ScanVerticesLiteral(S, 1, 2, DAB));
    state.SetItemsProcessed(state.iterations() * S.HullCount);
  });
  for (const VertexSearch search : {VertexSearch::pruned, VertexSearch::literal}) {
    add(search == VertexSearch::pruned ? "program_find_circle" : "program_find_circle_literal", suffix, slot, shape,
        points, [search](benchmark::State& state, Prepared& p) {
          // The hull is passed without a copy, so the iterations do equal work only as long as
          // FindCircle leaves it unchanged.
          for (auto _ : state) benchmark::DoNotOptimize(FindCircle(p.hull, search));
          state.SetItemsProcessed(state.iterations() * p.hull.HullCount);
        });
  }
}

}  // namespace

void register_program_benchmarks(long long points) {
  bench::register_whole_runs(
      {"program", [](common::ByteSource& input) { return run_program(input); }, bench::Coordinates::integer, false},
      points);
  for (const std::string& shape : bench::benchmark_shapes()) register_routines(shape, points);
}
