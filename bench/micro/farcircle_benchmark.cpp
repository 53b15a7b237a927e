#include "farcircle.h"
#include "whole_runs.h"

void register_program_benchmarks(long long points) {
  bench::register_whole_runs({"farcircle", run_farcircle, bench::Coordinates::integer, false}, points);
}
