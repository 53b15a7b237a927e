/*
 * Decides in integers whether each point lies within a written circle widened by a margin m = a +
 * a * sqrt 2, where a is 0.0005. The circle's three numbers are parsed exactly, put on one grid
 * with the points, and compared by squared distance, so no rounding can change which points count
 * as outside. Doubles serve only the reported excess and ratio.
 */
#include <cmath>

#include "circles.h"

// Splits at the first two spaces only. A further space stays in the third piece and a doubled one
// leaves an empty piece, and parse_decimal refuses both. After false, out may be partly filled.
bool parse_circle_text(const std::string& text, WrittenCircle& out) {
  size_t first = text.find(' ');
  size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second == std::string::npos) return false;
  out.text[0] = text.substr(0, first);
  out.text[1] = text.substr(first + 1, second - first - 1);
  out.text[2] = text.substr(second + 1);
  return !parse_decimal(out.text[0], out.x) && !parse_decimal(out.text[1], out.y) && !parse_decimal(out.text[2], out.r);
}

// With s = r + a: (r + m)^2 = s^2 + 2a^2 + 2as * sqrt 2, so the question is
// whether L = d2 - s^2 - 2a^2 exceeds K * sqrt 2 with K = 2as, decided by signs and squares.
bool beyond_margin(const mpz_class& d2, const mpz_class& r, const mpz_class& a) {
  // Kept between calls so that their memory is reused, since this may run for every point.
  static thread_local mpz_class s, s2, a2, l, k, l2, k2;
  mpz_add(s.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t());
  mpz_mul(s2.get_mpz_t(), s.get_mpz_t(), s.get_mpz_t());
  mpz_mul(a2.get_mpz_t(), a.get_mpz_t(), a.get_mpz_t());
  mpz_mul_2exp(a2.get_mpz_t(), a2.get_mpz_t(), 1);
  // a2 already holds 2a^2, so this says |s| > a * sqrt 2. Without it, squaring would lose the sign
  // of r + m.
  if (sgn(s) < 0 && s2 > a2) return true;  // r + m < 0: no distance is within it
  mpz_sub(l.get_mpz_t(), d2.get_mpz_t(), s2.get_mpz_t());
  mpz_sub(l.get_mpz_t(), l.get_mpz_t(), a2.get_mpz_t());
  mpz_mul(k.get_mpz_t(), a.get_mpz_t(), s.get_mpz_t());
  mpz_mul_2exp(k.get_mpz_t(), k.get_mpz_t(), 1);
  const int ls = sgn(l), ks = sgn(k);
  // L is at least 0 and K at most 0, so L is greater unless both are 0.
  if (ls >= 0 && ks <= 0) return ls > 0 || ks < 0;
  if (ls < 0 && ks >= 0) return false;
  // Both have the same sign here, so squares decide, the other way round for negatives. L = 3, K =
  // 2 gives 9 > 8, true; L = -3, K = -2 gives 9 < 8, false.
  mpz_mul(l2.get_mpz_t(), l.get_mpz_t(), l.get_mpz_t());
  mpz_mul(k2.get_mpz_t(), k.get_mpz_t(), k.get_mpz_t());
  mpz_mul_2exp(k2.get_mpz_t(), k2.get_mpz_t(), 1);
  return ls > 0 ? l2 > k2 : l2 < k2;
}

Verdict judge_circle(const PointSet& points, const WrittenCircle& circle, const ExactCircle& smallest) {
  Progress progress{"checking a circle"};
  // One integer grid for the points, the written numbers and the margin's 0.0005.
  const int grid = std::max({points.scale, circle.x.scale, circle.y.scale, circle.r.scale});
  const mpz_class& point_factor = pow10(grid - points.scale);
  const mpz_class cx = circle.x.digits * pow10(grid - circle.x.scale);
  const mpz_class cy = circle.y.digits * pow10(grid - circle.y.scale);
  const mpz_class r = circle.r.digits * pow10(grid - circle.r.scale);
  const mpz_class a = 5 * pow10(grid - 4);
  const mpz_class r2 = r * r;
  // -1 lies below any squared distance, so the first point replaces it.
  mpz_class px, py, dx, dy, d2, max_d2 = -1;
  Verdict verdict;
  for (size_t i = 0; i < points.size(); ++i) {
    mpz_mul(px.get_mpz_t(), points.x[i].get_mpz_t(), point_factor.get_mpz_t());
    mpz_mul(py.get_mpz_t(), points.y[i].get_mpz_t(), point_factor.get_mpz_t());
    mpz_sub(dx.get_mpz_t(), px.get_mpz_t(), cx.get_mpz_t());
    mpz_sub(dy.get_mpz_t(), py.get_mpz_t(), cy.get_mpz_t());
    mpz_mul(d2.get_mpz_t(), dx.get_mpz_t(), dx.get_mpz_t());
    mpz_addmul(d2.get_mpz_t(), dy.get_mpz_t(), dy.get_mpz_t());
    if (d2 > max_d2) max_d2 = d2;
    // inside r is inside r + m, unless r is negative
    if ((sgn(r) < 0 || d2 > r2) && beyond_margin(d2, r, a)) verdict.outside.push_back(i);
    if ((i & 0xffff) == 0) progress_tick(progress, static_cast<double>(i) / points.size());
  }
  const double written_r = mpq_class(circle.r.digits, pow10(circle.r.scale)).get_d();
  // Squared distances carry the grid factor twice, hence 2 * grid.
  const double farthest = std::sqrt(mpq_class(max_d2, pow10(2 * grid)).get_d());
  // Measured from the written radius without the margin, so it can be positive while no point is
  // outside.
  verdict.max_excess = std::max(0.0, farthest - written_r);
  verdict.ratio = sgn(smallest.r2) > 0 ? written_r / std::sqrt(smallest.r2.get_d()) : -1;
  progress_done(progress);
  return verdict;
}
