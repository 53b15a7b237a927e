// program on point sets aimed at the edge of its rounding: clusters out to
// 2^29, the far one 2^4 to 2^29 away.
#include "edge_sets.h"
#include "program_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_program_run(edge_sets::point_file(data, size, {4, 29, (1 << 29) - 1, 0}), false);
  return 0;
}
