// CGAL is slow to compile: only this unit, the hull and the judge include it.
#include <CGAL/Cartesian.h>
#include <CGAL/Gmpq.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Random.h>

#include "circles.h"

using Kernel = CGAL::Cartesian<CGAL::Gmpq>;
using Traits = CGAL::Min_circle_2_traits_2<Kernel>;
using MinCircle = CGAL::Min_circle_2<Traits>;

ExactCircle smallest_circle(const PointSet& points, const std::vector<size_t>& hull) {
  Progress progress{"smallest circle"};
  // The smallest circle of the hull vertices is that of all points.
  std::vector<Kernel::Point_2> vertices;
  vertices.reserve(hull.size());
  for (size_t i : hull) {
    vertices.emplace_back(CGAL::Gmpq(CGAL::Gmpz(points.exact_x(i).get_mpz_t())),
                          CGAL::Gmpq(CGAL::Gmpz(points.exact_y(i).get_mpz_t())));
  }
  CGAL::Random random(20261220);  // a fixed seed: the same work on every run
  MinCircle circle(vertices.begin(), vertices.end(), true, random);
  ExactCircle result;
  const mpq_class unit(pow10(points.scale));
  if (!circle.is_empty()) {
    const auto& c = circle.circle();
    result.x = mpq_class(c.center().x().mpq()) / unit;
    result.y = mpq_class(c.center().y().mpq()) / unit;
    result.r2 = mpq_class(c.squared_radius().mpq()) / (unit * unit);
  }
  progress_done(progress);
  return result;
}
