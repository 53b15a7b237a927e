#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "circles/geometry/geometry.h"
#include "circles/geometry/interval.h"

namespace circles {

// With s = r + a: (r + m)^2 = s^2 + 2a^2 + 2as * sqrt 2, so the question is
// whether L = d2 - s^2 - 2a^2 exceeds K * sqrt 2 with K = 2as, decided by signs and squares.
bool beyond_margin(const mpz_class& d2, const mpz_class& r, const mpz_class& a) {
  static thread_local mpz_class s, s2, a2, l, k, l2, k2;
  mpz_add(s.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t());
  mpz_mul(s2.get_mpz_t(), s.get_mpz_t(), s.get_mpz_t());
  mpz_mul(a2.get_mpz_t(), a.get_mpz_t(), a.get_mpz_t());
  mpz_mul_2exp(a2.get_mpz_t(), a2.get_mpz_t(), 1);
  if (sgn(s) < 0 && s2 > a2) return true;  // r + m < 0: no distance is within it
  mpz_sub(l.get_mpz_t(), d2.get_mpz_t(), s2.get_mpz_t());
  mpz_sub(l.get_mpz_t(), l.get_mpz_t(), a2.get_mpz_t());
  mpz_mul(k.get_mpz_t(), a.get_mpz_t(), s.get_mpz_t());
  mpz_mul_2exp(k.get_mpz_t(), k.get_mpz_t(), 1);
  const int ls = sgn(l), ks = sgn(k);
  if (ls >= 0 && ks <= 0) return ls > 0 || ks < 0;
  if (ls < 0 && ks >= 0) return false;
  mpz_mul(l2.get_mpz_t(), l.get_mpz_t(), l.get_mpz_t());
  mpz_mul(k2.get_mpz_t(), k.get_mpz_t(), k.get_mpz_t());
  mpz_mul_2exp(k2.get_mpz_t(), k2.get_mpz_t(), 1);
  return ls > 0 ? l2 > k2 : l2 < k2;
}

static mpq_class exact(const Decimal& value) {
  mpq_class q(value.digits, pow10(value.scale));
  q.canonicalize();
  return q;
}

namespace {

// The written circle on one integer grid with the points, the written numbers and the margin's 0.0005.
struct Grid {
  int grid;
  mpz_class point_factor, cx, cy, r, a, r2;
  mpz_class px, py, dx, dy, d2;
  Grid(const PointSet& points, const WrittenCircle& circle)
      : grid(std::max({points.scale, circle.x.scale, circle.y.scale, circle.r.scale})),
        point_factor(pow10(grid - points.scale)),
        cx(circle.x.digits * pow10(grid - circle.x.scale)),
        cy(circle.y.digits * pow10(grid - circle.y.scale)),
        r(circle.r.digits * pow10(grid - circle.r.scale)),
        a(5 * pow10(grid - 4)),
        r2(r * r) {}
  // The squared distance of point i from the centre, into d2.
  const mpz_class& distance2(const PointSet& points, size_t i) {
    mpz_mul(px.get_mpz_t(), points.exact_x(i).get_mpz_t(), point_factor.get_mpz_t());
    mpz_mul(py.get_mpz_t(), points.exact_y(i).get_mpz_t(), point_factor.get_mpz_t());
    mpz_sub(dx.get_mpz_t(), px.get_mpz_t(), cx.get_mpz_t());
    mpz_sub(dy.get_mpz_t(), py.get_mpz_t(), cy.get_mpz_t());
    mpz_mul(d2.get_mpz_t(), dx.get_mpz_t(), dx.get_mpz_t());
    mpz_addmul(d2.get_mpz_t(), dy.get_mpz_t(), dy.get_mpz_t());
    return d2;
  }
  bool outside(const PointSet& points, size_t i) {
    distance2(points, i);
    // inside r is inside r + m, unless r is negative
    return (sgn(r) < 0 || d2 > r2) && beyond_margin(d2, r, a);
  }
};

// The points that may lie outside, in order, each with whether it surely does: decided in
// intervals on the native coordinates. False when the intervals cannot hold the circle.
bool filter_outside(const PointSet& points, const WrittenCircle& circle, unsigned threads,
                    std::vector<std::pair<size_t, bool>>& maybe) {
  const mpq_class unit(pow10(points.scale));
  const Interval cx = enclosing(exact(circle.x) * unit), cy = enclosing(exact(circle.y) * unit);
  const Interval r = enclosing(exact(circle.r) * unit);
  if (!std::isfinite(cx.sup() - cx.inf()) || !std::isfinite(cy.sup() - cy.inf()) || !std::isfinite(r.sup()) ||
      points.scale > 20) {
    return false;
  }
  // 0.0005 in point units: a double only below 10^-4 units, so enclosed like the rest.
  const Interval half_thousandth = enclosing(mpq_class(5) * unit / 10000);
  Interval::Protector protector;
  const Interval reach = r + half_thousandth * (1 + CGAL::sqrt(Interval(2)));
  if (!(reach.inf() > 0) || !std::isfinite(reach.sup())) return false;
  const Interval reach2 = CGAL::square(reach);
  // In threads, each part's points in order, the parts joined in order: the same list at any count.
  const unsigned parts = part_count(points.size(), threads);
  std::vector<std::vector<std::pair<size_t, bool>>> part_maybe(parts);
  in_parts(points.size(), parts, [&](unsigned part, size_t begin, size_t end) {
    Interval::Protector part_protector;  // the rounding mode is each thread's own
    for (size_t i = begin; i < end; ++i) {
      const Interval dx = Interval(points.x[i]) - cx, dy = Interval(points.y[i]) - cy;
      const Interval d2 = CGAL::square(dx) + CGAL::square(dy);
      if (d2.sup() < reach2.inf()) continue;
      part_maybe[part].emplace_back(i, d2.inf() > reach2.sup());
    }
  });
  for (std::vector<std::pair<size_t, bool>>& found : part_maybe) {
    maybe.insert(maybe.end(), found.begin(), found.end());
    std::vector<std::pair<size_t, bool>>().swap(found);
  }
  return true;
}

}  // namespace

Verdict judge_circle(const PointSet& points, const WrittenCircle& circle, const ExactCircle& smallest) {
  return judge_circle(points, convex_hull(points), circle, smallest);
}

Verdict judge_circle(const PointSet& points, const std::vector<size_t>& hull, const WrittenCircle& circle,
                     const ExactCircle& smallest, unsigned threads, const ProgressTick& tick) {
  Grid exact_grid(points, circle);
  const int grid = exact_grid.grid;
  Verdict verdict;
  // The farthest point is a hull vertex, and a disk that holds the vertices holds every point.
  mpz_class max_d2 = -1;
  bool vertex_outside = false;
  for (size_t i : hull) {
    vertex_outside = exact_grid.outside(points, i) || vertex_outside;
    if (exact_grid.d2 > max_d2) max_d2 = exact_grid.d2;
  }
  std::vector<std::pair<size_t, bool>> maybe;
  if (!vertex_outside) {
  } else if (points.native && filter_outside(points, circle, threads, maybe)) {
    for (const auto& [i, surely] : maybe) {
      if (surely || exact_grid.outside(points, i)) verdict.outside.push_back(i);
    }
  } else {
    for (size_t i = 0; i < points.size(); ++i) {
      if (exact_grid.outside(points, i)) verdict.outside.push_back(i);
      if (tick && (i & 0xffff) == 0) tick(static_cast<double>(i) / static_cast<double>(points.size()));
    }
  }
  verdict.farthest2 = mpq_class(max_d2, pow10(2 * grid));
  verdict.farthest2.canonicalize();
  verdict.radius = exact(circle.r);
  verdict.smallest2 = smallest.r2;
  // Twenty decimals: the nearest double of the exact value, for callers that compute with it.
  verdict.max_excess = std::strtod(excess_text(verdict, 20).c_str(), nullptr);
  const std::string ratio = ratio_text(verdict, 20);
  verdict.ratio = ratio.empty() ? -1 : std::strtod(ratio.c_str(), nullptr);
  return verdict;
}

std::string excess_text(const Verdict& verdict, int decimals) {
  if (sgn(verdict.radius) >= 0 && verdict.farthest2 <= verdict.radius * verdict.radius) {
    return root_minus_text(0, 0, decimals);  // within the radius: no excess
  }
  return root_minus_text(verdict.farthest2, verdict.radius, decimals);
}

std::string ratio_text(const Verdict& verdict, int decimals) {
  if (sgn(verdict.smallest2) <= 0 || sgn(verdict.radius) < 0) return "";
  return root_minus_text(verdict.radius * verdict.radius / verdict.smallest2, 0, decimals);
}

std::string excess_of(const PointSet& points, const WrittenCircle& circle, size_t i, int decimals) {
  mpq_class x(points.exact_x(i), pow10(points.scale)), y(points.exact_y(i), pow10(points.scale));
  x.canonicalize();
  y.canonicalize();
  const mpq_class dx = x - exact(circle.x), dy = y - exact(circle.y);
  return root_minus_text(dx * dx + dy * dy, exact(circle.r), decimals);
}

}  // namespace circles
