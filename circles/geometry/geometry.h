// Exact geometry of a point set: its convex hull, its smallest enclosing circle, and the verdict
// on a written circle (the points it leaves outside, its excess, its ratio to the smallest).
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <vector>

#include "circles/pointfile/pointfile.h"

namespace circles {

// Indices of the hull vertices, counter-clockwise, no collinear or repeated vertex. The same at
// any number of threads.
std::vector<size_t> convex_hull(const PointSet& points, unsigned threads = 1);

struct ExactCircle {
  mpq_class x, y, r2;  // centre and squared radius, in input units
};
ExactCircle smallest_circle(const PointSet& points, const std::vector<size_t>& hull);
// The same by CGAL's smallest circle of every hull vertex at once: the reference of the fast form.
ExactCircle smallest_circle_literal(const PointSet& points, const std::vector<size_t>& hull);

// How far beyond the written radius a point may lie and still count as inside.
struct Margin {
  // digits: what the circle's own writing can explain, half a unit in the last written place of
  // each number (the centre's two halves as a distance, the radius's added): 0.0005 * (1 + sqrt 2)
  // for three decimals. given: the value set. exact: none.
  enum Kind { digits, given, exact } kind = digits;
  Decimal value;  // when given
};

struct Verdict {
  std::vector<size_t> outside;  // points beyond r + the margin
  Margin::Kind margin_kind = Margin::digits;
  mpq_class margin_plus, margin_root2;  // the margin used: margin_plus + sqrt(margin_root2)
  mpq_class farthest2;                  // the largest squared distance of a point from the written centre
  mpq_class radius;                     // the written radius
  mpq_class smallest2;                  // the smallest radius squared
  double max_excess = 0;                // largest distance beyond r, 0 when none
  double ratio = 0;                     // r over the smallest radius; < 0 when that is 0
};
// The points beyond the hull's reach are sought in threads, the same verdict at any count.
Verdict judge_circle(const PointSet& points, const std::vector<size_t>& hull, const WrittenCircle& circle,
                     const ExactCircle& smallest, const Margin& margin = {}, unsigned threads = 1,
                     const ProgressTick& tick = {});
// The same, finding the hull first.
Verdict judge_circle(const PointSet& points, const WrittenCircle& circle, const ExactCircle& smallest,
                     const Margin& margin = {});
// The largest distance beyond the radius, 0 when none, exactly rounded to `decimals` places.
std::string excess_text(const Verdict& verdict, int decimals);
// The same to `decimals` places where that shows it, else to four significant digits in
// scientific form (9.900e-08), so that an excess is never shown as 0.
std::string shown_excess(const Verdict& verdict, int decimals);
// The margin, exactly rounded the same way.
std::string margin_text(const Verdict& verdict, int decimals);
// The radius over the smallest one, exactly rounded; "" when either is not positive.
std::string ratio_text(const Verdict& verdict, int decimals);
// How far point i lies beyond the written radius (negative inside), exactly rounded; a point
// beyond it is never shown as 0 (as shown_excess).
std::string excess_of(const PointSet& points, const WrittenCircle& circle, size_t i, int decimals);

// "CGAL 5.5.1, GMP 6.2.1": the libraries the exact arithmetic is built on (GMP as loaded).
std::string library_versions();

// Exact: is sqrt(d2) > s + sqrt(c)? All on one integer grid, c >= 0.
bool beyond_margin(const mpz_class& d2, const mpz_class& s, const mpz_class& c);

}  // namespace circles
