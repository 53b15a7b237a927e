// Whole runs of a program's core in memory, beside the floor parse of the same
// bytes, one benchmark per shape: "<program>/<shape>/<points>", "floor/<shape>/<points>".
#pragma once

#include "byte_source.h"
#include "inputs.h"
#include "run_error.h"

namespace bench {

using Core = common::RunOutcome (*)(common::ByteSource&);

struct CoreUnderTest {
  const char* name;
  Core core;
  Coordinates coordinates;
  // Hull scans that cost points x hull vertices run the all-hull shapes on fewer points.
  bool quadratic_on_all_hull;
};

void register_whole_runs(const CoreUnderTest& program, long long points);

}  // namespace bench

// Defined once in each program's benchmark: registers its whole runs.
void register_program_benchmarks(long long points);
