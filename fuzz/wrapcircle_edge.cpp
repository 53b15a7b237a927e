// wrapcircle on point sets aimed at the edge of its rounding: decimals down to
// 10^-6, clusters out to 49,999, the far one 2^-10 to 2^16 away.
#include "edge_sets.h"
#include "wrapcircle_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_wrapcircle_run(edge_sets::point_file(data, size, {-10, 16, 49999, 6}));
  return 0;
}
