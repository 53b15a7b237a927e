// CGAL is slow to compile: only this unit, the hull and the judge include it.
#include <CGAL/Cartesian.h>
#include <CGAL/Gmpq.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Random.h>
#include <CGAL/version.h>

#include "circles/geometry/geometry.h"
#include "circles/geometry/interval.h"

namespace circles {

using Kernel = CGAL::Cartesian<CGAL::Gmpq>;
using Traits = CGAL::Min_circle_2_traits_2<Kernel>;
using MinCircle = CGAL::Min_circle_2<Traits>;
using Circle = MinCircle::Circle;

namespace {

Kernel::Point_2 exact_point(const PointSet& points, size_t i) {
  return Kernel::Point_2(CGAL::Gmpq(CGAL::Gmpz(points.exact_x(i).get_mpz_t())),
                         CGAL::Gmpq(CGAL::Gmpz(points.exact_y(i).get_mpz_t())));
}

// CGAL's exact smallest circle of the points `indices` (at least one), in the points' integer units.
Circle exact_smallest(const PointSet& points, const std::vector<size_t>& indices) {
  std::vector<Kernel::Point_2> vertices;
  vertices.reserve(indices.size());
  for (size_t i : indices) vertices.push_back(exact_point(points, i));
  CGAL::Random random(20261220);  // a fixed seed: the same work on every run
  const MinCircle circle(vertices.begin(), vertices.end(), true, random);
  return circle.circle();
}

ExactCircle in_input_units(const Circle& circle, const PointSet& points) {
  const mpq_class unit(pow10(points.scale));
  return {mpq_class(circle.center().x().mpq()) / unit, mpq_class(circle.center().y().mpq()) / unit,
          mpq_class(circle.squared_radius().mpq()) / (unit * unit)};
}

// The vertex farthest beyond the circle, exactly beyond it; hull.size() when none is.
// Intervals decide the vertices clearly inside or outside; the close calls are exact.
size_t farthest_beyond(const PointSet& points, const std::vector<size_t>& hull, const Circle& circle) {
  const Interval cx = enclosing(mpq_class(circle.center().x().mpq()));
  const Interval cy = enclosing(mpq_class(circle.center().y().mpq()));
  const Interval r2 = enclosing(mpq_class(circle.squared_radius().mpq()));
  Interval::Protector protector;
  size_t farthest = hull.size();
  double farthest_d2 = 0;
  for (size_t k = 0; k < hull.size(); ++k) {
    const size_t i = hull[k];
    const Interval d2 = CGAL::square(Interval(points.x[i]) - cx) + CGAL::square(Interval(points.y[i]) - cy);
    if (d2.sup() <= r2.inf()) continue;
    if (d2.inf() <= r2.sup() && !circle.has_on_unbounded_side(exact_point(points, i))) continue;
    if (farthest == hull.size() || d2.sup() > farthest_d2) farthest = k, farthest_d2 = d2.sup();
  }
  return farthest;
}

}  // namespace

ExactCircle smallest_circle_literal(const PointSet& points, const std::vector<size_t>& hull) {
  // The smallest circle of the hull vertices is that of all points.
  return hull.empty() ? ExactCircle{} : in_input_units(exact_smallest(points, hull), points);
}

// The smallest circle of a few vertices, grown by the vertex farthest beyond it until it holds
// them all. It is then the smallest circle of every vertex too: no smaller circle holds the few,
// and the smallest circle is unique, so this gives the literal form's values exactly. Each round
// adds a vertex outside the last circle, so the few never repeat and the rounds end.
ExactCircle smallest_circle(const PointSet& points, const std::vector<size_t>& hull) {
  const size_t few = 16;  // below this the rounds would save nothing
  if (!points.native || hull.size() <= few) {
    return smallest_circle_literal(points, hull);
  }
  std::vector<size_t> support;
  for (size_t k = 0; k < few; ++k) support.push_back(hull[k * hull.size() / few]);
  for (;;) {
    const Circle circle = exact_smallest(points, support);
    const size_t beyond = farthest_beyond(points, hull, circle);
    if (beyond == hull.size()) return in_input_units(circle, points);
    support.push_back(hull[beyond]);
  }
}

std::string library_versions() { return std::string("CGAL ") + CGAL_VERSION_STR + ", GMP " + gmp_version; }

}  // namespace circles
