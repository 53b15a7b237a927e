// The whole program run on a point file given as bytes. Where the file is in
// its plainest form, its points are known here too, and the smallest circle
// that program promises must hold them all up to what three decimals explain.
#include "core_target.h"
#include "program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CoreRules rules{PointFileName, false, "", {'\r'}, "not enough memory"};
  const std::string circle = check_core_run([](common::ByteSource& input) { return run_program(input); }, bytes, rules);
  std::vector<invariants::ExactPoint> points;
  if (circle.empty() || !invariants::parse_plain_point_file(bytes, false, points)) return 0;
  // The turn tests are exact for coordinates below 2^30 in magnitude only.
  const mpz_class limit = (mpz_class(1) << 30) - 1;
  for (const auto& p : points)
    if (abs(p.x.digits) > limit || abs(p.y.digits) > limit) return 0;
  if (invariants::count_outside(points, circle) != 0) report("a point outside the circle " + circle, bytes);
  return 0;
}
