// circles check on small sets: the input's first line is the circle file, the rest the point
// file. The verdict must be the exact recomputation's, point by point, in rationals and by
// another route than the judge's grid: the hull must hold every point with strict left turns,
// the fast smallest circle must be the literal one, and hold every point.
#include <gmpxx.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "circles/geometry/geometry.h"
#include "core_target.h"

namespace {

mpq_class exact(const circles::Decimal& value) {
  mpq_class q(value.digits, circles::pow10(value.scale));
  q.canonicalize();
  return q;
}

mpq_class coordinate(const mpz_class& scaled, int scale) {
  mpq_class q(scaled, circles::pow10(scale));
  q.canonicalize();
  return q;
}

// Half a unit in the last written place of `value`: what its writing may have rounded away.
mpq_class half_unit(const circles::Decimal& value) {
  const long places = value.written_places;
  mpq_class q(1, 2);
  if (places >= 0) q /= circles::pow10(static_cast<int>(places));
  else q *= circles::pow10(static_cast<int>(-places));
  return q;
}

// sqrt(d2) > s + sqrt(c), s >= 0, c >= 0 (the written radius plus its half unit, and the
// centre's two half units as a distance): with l = d2 - s^2 - c, that is l > 2 s sqrt(c),
// so l > 0 and l^2 > 4 s^2 c.
bool outside(const mpq_class& d2, const mpq_class& s, const mpq_class& c) {
  const mpq_class l = d2 - s * s - c;
  return l > 0 && l * l > 4 * s * s * c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = bytes.find('\n');
  if (line_end == std::string_view::npos) return 0;
  circles::PointSet points;
  circles::WrittenCircle circle;
  try {
    circle = circles::parse_circle_file(bytes.substr(0, line_end), "c.txt");
    points = circles::parse_points(bytes.substr(line_end + 1), "p.txt");
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (points.size() > 200) return 0;  // small sets: the recomputation visits every pair
  const std::vector<std::size_t> hull = circles::convex_hull(points);
  const circles::ExactCircle smallest = circles::smallest_circle(points, hull);
  const circles::ExactCircle literal = circles::smallest_circle_literal(points, hull);
  if (smallest.x != literal.x || smallest.y != literal.y || smallest.r2 != literal.r2)
    report("the smallest circle is not the literal one", bytes);
  const circles::Verdict verdict = circles::judge_circle(points, hull, circle, smallest);

  std::vector<mpq_class> x, y;
  for (std::size_t i = 0; i < points.size(); ++i) {
    x.push_back(coordinate(points.exact_x(i), points.scale));
    y.push_back(coordinate(points.exact_y(i), points.scale));
  }
  // Every point on or left of every hull edge; every vertex a strict left turn (three or more).
  for (std::size_t k = 0; k < hull.size() && hull.size() >= 2; ++k) {
    const std::size_t a = hull[k], b = hull[(k + 1) % hull.size()], c = hull[(k + 2) % hull.size()];
    if (hull.size() >= 3 && (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]) <= 0)
      report("a hull vertex is no strict left turn", bytes);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if ((x[b] - x[a]) * (y[i] - y[a]) - (y[b] - y[a]) * (x[i] - x[a]) < 0) report("a point outside the hull", bytes);
    }
  }
  // The margin the judge takes by default: what the circle's own digits can explain.
  const mpq_class cx = exact(circle.x), cy = exact(circle.y), s = exact(circle.r) + half_unit(circle.r),
                  c = half_unit(circle.x) * half_unit(circle.x) + half_unit(circle.y) * half_unit(circle.y);
  std::vector<std::size_t> beyond;
  mpq_class farthest2 = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const mpq_class d2 = (x[i] - cx) * (x[i] - cx) + (y[i] - cy) * (y[i] - cy);
    if (outside(d2, s, c)) beyond.push_back(i);
    if (d2 > farthest2) farthest2 = d2;
    const mpq_class s2 = (x[i] - smallest.x) * (x[i] - smallest.x) + (y[i] - smallest.y) * (y[i] - smallest.y);
    if (s2 > smallest.r2) report("the smallest circle leaves a point out", bytes);
  }
  if (verdict.outside != beyond) report("the points outside differ from the exact recomputation", bytes);
  if (verdict.farthest2 != farthest2) report("the farthest distance differs from the exact recomputation", bytes);
  return 0;
}
