#include "wrapcircle.h"
#include "whole_runs.h"

void register_program_benchmarks(long long points) {
  bench::register_whole_runs({"wrapcircle", run_wrapcircle, bench::Coordinates::real, true}, points);
}
