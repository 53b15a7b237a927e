#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "circles/geometry/geometry.h"
#include "circles/geometry/interval.h"

namespace circles {

// With L = d2 - s^2 - c, sqrt(d2) > s + sqrt(c) when s + sqrt(c) < 0, else exactly when
// L > 2s * sqrt(c), decided by signs and squares.
bool beyond_margin(const mpz_class& d2, const mpz_class& s, const mpz_class& c) {
  static thread_local mpz_class s2, l, l2, k2;
  mpz_mul(s2.get_mpz_t(), s.get_mpz_t(), s.get_mpz_t());
  if (sgn(s) < 0 && s2 > c) return true;  // r + m < 0: no distance is within it
  mpz_sub(l.get_mpz_t(), d2.get_mpz_t(), s2.get_mpz_t());
  mpz_sub(l.get_mpz_t(), l.get_mpz_t(), c.get_mpz_t());
  const int ls = sgn(l), ks = sgn(s) * sgn(c);  // the signs of L and of 2s * sqrt(c)
  if (ls >= 0 && ks <= 0) return ls > 0 || ks < 0;
  if (ls < 0 && ks >= 0) return false;
  mpz_mul(l2.get_mpz_t(), l.get_mpz_t(), l.get_mpz_t());
  mpz_mul(k2.get_mpz_t(), s2.get_mpz_t(), c.get_mpz_t());
  mpz_mul_2exp(k2.get_mpz_t(), k2.get_mpz_t(), 2);
  return ls > 0 ? l2 > k2 : l2 < k2;
}

static mpq_class exact(const Decimal& value) {
  mpq_class q(value.digits, pow10(value.scale));
  q.canonicalize();
  return q;
}

namespace {

// The places a margin of half a unit in the last written place of `value` needs on the grid.
long half_unit_places(const Decimal& value) { return value.written_places + 1; }

int grid_of(const PointSet& points, const WrittenCircle& circle, const Margin& margin) {
  long grid = std::max({points.scale, circle.x.scale, circle.y.scale, circle.r.scale});
  if (margin.kind == Margin::digits) {
    for (const Decimal* value : {&circle.x, &circle.y, &circle.r}) grid = std::max(grid, half_unit_places(*value));
  }
  if (margin.kind == Margin::given) grid = std::max(grid, static_cast<long>(margin.value.scale));
  return static_cast<int>(grid);
}

// Half a unit in the last written place of `value`, on the grid.
mpz_class half_unit(const Decimal& value, int grid) {
  return 5 * pow10(static_cast<int>(grid - half_unit_places(value)));
}

// The written circle on one integer grid with the points, the written numbers and the margin:
// a point is outside when its distance exceeds s + sqrt(c).
struct Grid {
  int grid;
  mpz_class point_factor, cx, cy, r, r2, s, c;
  mpz_class px, py, dx, dy, d2;
  Grid(const PointSet& points, const WrittenCircle& circle, const Margin& margin)
      : grid(grid_of(points, circle, margin)),
        point_factor(pow10(grid - points.scale)),
        cx(circle.x.digits * pow10(grid - circle.x.scale)),
        cy(circle.y.digits * pow10(grid - circle.y.scale)),
        r(circle.r.digits * pow10(grid - circle.r.scale)),
        r2(r * r),
        s(r),
        c(0) {
    if (margin.kind == Margin::digits) {
      s += half_unit(circle.r, grid);
      const mpz_class ax = half_unit(circle.x, grid), ay = half_unit(circle.y, grid);
      c = ax * ax + ay * ay;
    }
    if (margin.kind == Margin::given) s += margin.value.digits * pow10(grid - margin.value.scale);
  }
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
    return (sgn(r) < 0 || d2 > r2) && beyond_margin(d2, s, c);
  }
};

// The points that may lie outside, in order, each with whether it surely does: decided in
// intervals on the native coordinates. False when the intervals cannot hold the circle.
bool filter_outside(const PointSet& points, const WrittenCircle& circle, const Verdict& verdict, unsigned threads,
                    std::vector<std::pair<size_t, bool>>& maybe) {
  const mpq_class unit(pow10(points.scale));
  const Interval cx = enclosing(exact(circle.x) * unit), cy = enclosing(exact(circle.y) * unit);
  const Interval r = enclosing(exact(circle.r) * unit);
  if (!std::isfinite(cx.sup() - cx.inf()) || !std::isfinite(cy.sup() - cy.inf()) || !std::isfinite(r.sup()) ||
      points.scale > 20) {
    return false;
  }
  // The margin in point units, enclosed like the rest.
  const Interval plus = enclosing(verdict.margin_plus * unit), root2 = enclosing(verdict.margin_root2 * unit * unit);
  if (!std::isfinite(plus.sup()) || !std::isfinite(root2.sup())) return false;
  Interval::Protector protector;
  const Interval reach = r + plus + CGAL::sqrt(root2);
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

Verdict judge_circle(const PointSet& points, const WrittenCircle& circle, const ExactCircle& smallest,
                     const Margin& margin) {
  return judge_circle(points, convex_hull(points), circle, smallest, margin);
}

Verdict judge_circle(const PointSet& points, const std::vector<size_t>& hull, const WrittenCircle& circle,
                     const ExactCircle& smallest, const Margin& margin, unsigned threads, const ProgressTick& tick) {
  Grid exact_grid(points, circle, margin);
  const int grid = exact_grid.grid;
  Verdict verdict;
  verdict.margin_kind = margin.kind;
  verdict.margin_plus = mpq_class(exact_grid.s - exact_grid.r, pow10(grid));
  verdict.margin_plus.canonicalize();
  verdict.margin_root2 = mpq_class(exact_grid.c, pow10(2 * grid));
  verdict.margin_root2.canonicalize();
  // The farthest point is a hull vertex, and a disk that holds the vertices holds every point.
  mpz_class max_d2 = -1;
  bool vertex_outside = false;
  for (size_t i : hull) {
    vertex_outside = exact_grid.outside(points, i) || vertex_outside;
    if (exact_grid.d2 > max_d2) max_d2 = exact_grid.d2;
  }
  std::vector<std::pair<size_t, bool>> maybe;
  if (!vertex_outside) {
  } else if (points.native && filter_outside(points, circle, verdict, threads, maybe)) {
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

// sqrt(square) - minus > 0, exactly rounded to `decimals` places where that shows it, else to
// four significant digits in scientific form.
static std::string shown_positive(const mpq_class& square, const mpq_class& minus, int decimals) {
  const std::string fixed = root_minus_text(square, minus, decimals);
  if (fixed.find_first_not_of("0.") != std::string::npos) return fixed;
  // The first place that shows a digit, then three more, rounded once from the exact value.
  int places = decimals;
  std::string digits;
  do {
    places += 8;
    digits = root_minus_text(square, minus, places);
  } while (digits.find_first_not_of("0.") == std::string::npos);
  const size_t first = digits.find_first_not_of("0.");
  int leading = places - static_cast<int>(digits.size() - first);  // zeros after the point
  std::string significant;
  for (;;) {
    significant = root_minus_text(square, minus, leading + 4);
    significant = significant.substr(significant.find_first_not_of("0."));
    if (significant.size() >= 4) break;
    ++leading;  // the first text was rounded up to the next power of ten
  }
  int exponent = -(leading + 1);
  if (significant.size() > 4) {  // 9.9995 became 10.000
    significant.pop_back();
    ++exponent;
  }
  return significant.substr(0, 1) + "." + significant.substr(1) + "e-" + (-exponent < 10 ? "0" : "") +
         std::to_string(-exponent);
}

std::string shown_excess(const Verdict& verdict, int decimals) {
  const std::string fixed = excess_text(verdict, decimals);
  const bool none = sgn(verdict.radius) >= 0 && verdict.farthest2 <= verdict.radius * verdict.radius;
  if (none || fixed.find_first_not_of("0.") != std::string::npos) return fixed;
  return shown_positive(verdict.farthest2, verdict.radius, decimals);
}

std::string margin_text(const Verdict& verdict, int decimals) {
  if (sgn(verdict.margin_plus) == 0 && sgn(verdict.margin_root2) == 0) return root_minus_text(0, 0, decimals);
  return shown_positive(verdict.margin_root2, -verdict.margin_plus, decimals);
}

std::string ratio_text(const Verdict& verdict, int decimals) {
  if (sgn(verdict.smallest2) <= 0 || sgn(verdict.radius) < 0) return "";
  return root_minus_text(verdict.radius * verdict.radius / verdict.smallest2, 0, decimals);
}

std::string excess_of(const PointSet& points, const WrittenCircle& circle, size_t i, int decimals) {
  mpq_class x(points.exact_x(i), pow10(points.scale)), y(points.exact_y(i), pow10(points.scale));
  x.canonicalize();
  y.canonicalize();
  const mpq_class dx = x - exact(circle.x), dy = y - exact(circle.y), d2 = dx * dx + dy * dy, r = exact(circle.r);
  if (sgn(r) >= 0 && d2 <= r * r) return root_minus_text(d2, r, decimals);
  return shown_positive(d2, r, decimals);
}

}  // namespace circles
