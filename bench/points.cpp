// bench_points SHAPE COUNT integer|real FILE: writes one of the benchmark's point files.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "inputs.h"

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[3], "integer") != 0 && std::strcmp(argv[3], "real") != 0)) {
    std::fprintf(stderr, "usage: bench_points SHAPE COUNT integer|real FILE\n");
    return 2;
  }
  std::string text;
  // std::stoll throws when COUNT does not start with a number or overflows, so that ends with code
  // 2, as wrong usage does.
  try {
    const auto coordinates = std::strcmp(argv[3], "real") == 0 ? bench::Coordinates::real : bench::Coordinates::integer;
    text = bench::point_file(argv[1], std::stoll(argv[2]), coordinates);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_points: %s\n", error.what());
    return 2;
  }
  std::FILE* out = std::fopen(argv[4], "wb");
  // The order matters: a null file is never written to, and fclose is tested too because buffered
  // bytes may reach the disk only then.
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "bench_points: %s: cannot write\n", argv[4]);
    return 1;
  }
  return 0;
}
