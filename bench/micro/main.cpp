// A program's microbenchmarks. --points=N sets the size of the whole runs
// (default 100000); every other argument is Google Benchmark's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "whole_runs.h"

int main(int argc, char** argv) {
  long long points = 100000;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) {
      points = std::stoll(argv[i] + 9);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  register_program_benchmarks(points);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
