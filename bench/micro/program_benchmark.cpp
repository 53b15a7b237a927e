#include "program.h"
#include "whole_runs.h"

void register_program_benchmarks(long long points) {
  bench::register_whole_runs({"program", run_program, bench::Coordinates::integer, false}, points);
}
