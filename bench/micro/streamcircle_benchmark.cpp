#include "streamcircle.h"
#include "whole_runs.h"

void register_program_benchmarks(long long points) {
  bench::register_whole_runs({"streamcircle", run_streamcircle, bench::Coordinates::integer, true}, points);
}
