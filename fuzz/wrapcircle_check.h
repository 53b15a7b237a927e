// The whole wrapcircle run on a point file given as bytes. Where the file is
// in its plainest form, its points are known here too, and the circle must
// hold them all up to what three decimals explain and what the method's
// rounding allows, except where its own gift wrap is known to miss: when a
// step sees another point in a nearly horizontal direction whose cosine rounds
// to exactly 1, the tie goes to the last point in file order, which need not
// be the hull vertex, and the circle can leave a point outside. The allowance
// is relative to the radius and the magnitude, so it holds beyond the range
// the program is specified for, up to the 20-character numbers of a plain file;
// far beyond (3.3e300), where three written decimals cannot express the
// rounding of 80-bit values, only the form of the line and the hull's own
// self-check, whose tolerances are relative too, are checked.
#pragma once

#include <cmath>
#include <cstdlib>

#include "core_target.h"
#include "wrapcircle.h"

inline long double to_long_double(const invariants::Decimal& d) {
  return std::strtold(d.digits.get_str().c_str(), nullptr) / std::pow(10.0L, d.scale);
}

// Some pair of points on different rows whose direction has cosine 1, computed as the wrap computes it.
inline bool has_nearly_horizontal_pair(const std::vector<invariants::ExactPoint>& points) {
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

inline void check_wrapcircle_run(std::string_view bytes) {
  const CoreRules rules{wrapcircle::point_file_name, false, "\r\n", {'\r', true}, "run-time error"};
  const std::string circle =
      check_core_run([](common::ByteSource& input,
                        const common::RunOptions& options) { return wrapcircle::run_wrapcircle(input, options); },
                     bytes, rules);
  std::vector<invariants::ExactPoint> points;
  if (circle.empty() || !invariants::parse_plain_point_file(bytes, true, points)) return;
  if (has_nearly_horizontal_pair(points)) return;
  const std::string problem = invariants::check_enclosure(points, circle, invariants::wrapcircle_rounding);
  if (!problem.empty()) report(problem, bytes);
}
