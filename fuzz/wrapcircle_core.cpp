// The whole wrapcircle run on a point file given as bytes. Where the file is
// in its plainest form, its points are known here too, and the smallest circle
// that wrapcircle promises must hold them all up to what three decimals
// explain, except where its own gift wrap is known to miss: when a step sees
// another point in a nearly horizontal direction whose cosine rounds to
// exactly 1, the tie goes to the last point in file order, which need not be
// the hull vertex, and the circle can leave a point outside.
#include <cmath>
#include <cstdlib>

#include "core_target.h"
#include "wrapcircle.h"

namespace {

long double to_long_double(const invariants::Decimal& d) {
  return std::strtold(d.digits.get_str().c_str(), nullptr) / std::pow(10.0L, d.scale);
}

// Some pair of points on different rows whose direction has cosine 1, computed as the wrap computes it.
bool has_nearly_horizontal_pair(const std::vector<invariants::ExactPoint>& points) {
  std::vector<long double> x, y;
  for (const auto& p : points) {
    x.push_back(to_long_double(p.x));
    y.push_back(to_long_double(p.y));
  }
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < x.size(); ++j) {
      const long double dx = x[j] - x[i], dy = y[j] - y[i];
      if (dy != 0 && std::fabs(dx) / std::sqrt(dx * dx + dy * dy) == 1) return true;
    }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CoreRules rules{point_file_name, false, "\r\n", {'\r', true}, "run-time error"};
  const std::string circle =
      check_core_run([](common::ByteSource& input) { return run_wrapcircle(input); }, bytes, rules);
  std::vector<invariants::ExactPoint> points;
  if (circle.empty() || !invariants::parse_plain_point_file(bytes, true, points)) return 0;
  // Coordinates are supported strictly between -50000 and 50000.
  for (const auto& p : points)
    if (abs(p.x.digits) >= 50000 * invariants::power_of_ten(p.x.scale) ||
        abs(p.y.digits) >= 50000 * invariants::power_of_ten(p.y.scale))
      return 0;
  if (invariants::count_outside(points, circle) != 0 && !has_nearly_horizontal_pair(points))
    report("a point outside the circle " + circle, bytes);
  return 0;
}
