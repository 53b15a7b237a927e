// bench_floor FILE [--real]: reads the point file at once and parses every
// number, printing nothing; exit status 1 when the file is not a point file.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "floor_parse.h"

int main(int argc, char** argv) {
  const bool real = argc == 3 && std::strcmp(argv[2], "--real") == 0;
  if (argc != 2 && !real) {
    std::fprintf(stderr, "usage: bench_floor FILE [--real]\n");
    return 2;
  }
  try {
    const auto checksum = bench::parse_points(bench::read_whole_file(argv[1]),
                                              real ? bench::Coordinates::real : bench::Coordinates::integer);
    if (!checksum) {
      std::fprintf(stderr, "bench_floor: %s: not a point file\n", argv[1]);
      return 1;
    }
    volatile double sink = *checksum;  // the parse must not be optimised away
    (void)sink;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "bench_floor: %s\n", error.what());
    return 1;
  }
  return 0;
}
