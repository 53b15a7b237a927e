// The hull, the smallest circle and the verdict of the judge's layers, as the public
// types give them: exact rationals, their nearest doubles and their rounded text.
#include <cmath>
#include <limits>

#include "bridge.h"
#include "circles/geometry/geometry.h"

namespace circles::bridge {

namespace {

const int fewest_exponent = -1074;  // of the last bit of the smallest subnormal double

// floor(log2(n / d)) for n, d > 0.
long floor_log2(const mpz_class& n, const mpz_class& d) {
  const long guess =
      static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(d.get_mpz_t(), 2));
  // n / d lies in (2^(guess - 1), 2^(guess + 1)): it is guess when n >= d * 2^guess.
  const bool at_least =
      guess >= 0 ? n >= (d << static_cast<mp_bitcnt_t>(guess)) : (n << static_cast<mp_bitcnt_t>(-guess)) >= d;
  return at_least ? guess : guess - 1;
}

// n * 2^shift as a numerator and a denominator, both integers.
void scaled(const mpz_class& n, const mpz_class& d, long shift, mpz_class& num, mpz_class& den) {
  num = shift >= 0 ? mpz_class(n << static_cast<mp_bitcnt_t>(shift)) : n;
  den = shift >= 0 ? d : mpz_class(d << static_cast<mp_bitcnt_t>(-shift));
}

// The double nearest m * 2^exponent (ties to even already taken), infinity beyond the largest.
double assemble(const mpz_class& m, long exponent, bool negative) {
  const double magnitude =
      exponent > 2000 ? std::numeric_limits<double>::infinity() : std::ldexp(m.get_d(), static_cast<int>(exponent));
  return negative ? -magnitude : magnitude;
}

// The double nearest the rational, ties to even, as strtod would round its exact decimal.
double nearest(const mpq_class& value) {
  if (sgn(value) == 0) return 0;
  const mpz_class n = abs(value.get_num()), &d = value.get_den();
  const long exponent = std::max(floor_log2(n, d) - 52, static_cast<long>(fewest_exponent));
  mpz_class num, den, m, rest;
  scaled(n, d, -exponent, num, den);
  mpz_tdiv_qr(m.get_mpz_t(), rest.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  const int half = cmp(2 * rest, den);
  if (half > 0 || (half == 0 && mpz_odd_p(m.get_mpz_t()))) ++m;
  return assemble(m, exponent, sgn(value) < 0);
}

// The double nearest the square root of a non-negative rational, ties to even.
double nearest_root(const mpq_class& square) {
  if (sgn(square) <= 0) return 0;
  const mpz_class &n = square.get_num(), &d = square.get_den();
  // floor(log2(sqrt v)) = floor(floor(log2 v) / 2)
  const long log2 = floor_log2(n, d);
  const long exponent = std::max((log2 >= 0 ? log2 / 2 : -((-log2 + 1) / 2)) - 52, static_cast<long>(fewest_exponent));
  // m = floor(sqrt(w)) with w = v / 4^exponent; round up when sqrt(w) > m + 1/2, that is
  // when 4 w > (2 m + 1)^2.
  mpz_class num, den, w, m;
  scaled(n, d, -2 * exponent, num, den);
  mpz_fdiv_q(w.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  mpz_sqrt(m.get_mpz_t(), w.get_mpz_t());
  const mpz_class odd = 2 * m + 1;
  const int half = cmp(4 * num, odd * odd * den);
  if (half > 0 || (half == 0 && mpz_odd_p(m.get_mpz_t()))) ++m;
  return assemble(m, exponent, false);
}

Figure figure(const mpq_class& value) { return {nearest(value), value.get_str(), plain_decimal(fixed3(value))}; }

CircleFigures circle_figures(const ExactCircle& circle) {
  return {figure(circle.x),
          figure(circle.y),
          {nearest_root(circle.r2), circle.r2.get_str(), plain_decimal(sqrt_fixed3(circle.r2))}};
}

}  // namespace

std::vector<std::size_t> hull(Points& points) { return convex_hull(points.set()); }

CircleFigures smallest(Points& points) {
  const PointSet& set = points.set();
  return circle_figures(smallest_circle(set, convex_hull(set)));
}

VerdictFigures check(Points& points, std::string_view circle) {
  WrittenCircle written;
  try {
    written = parse_circle_file(circle, "circle");
  } catch (const std::runtime_error& error) {
    throw Refused(error.what());
  }
  const PointSet& set = points.set();
  const std::vector<size_t> vertices = convex_hull(set);
  const ExactCircle exact = smallest_circle(set, vertices);
  const Verdict verdict = judge_circle(set, vertices, written, exact);
  const std::string ratio = plain_decimal(ratio_text(verdict, 6));
  return {set.size(),
          vertices.size(),
          circle_figures(exact),
          verdict.outside,
          verdict.max_excess,
          plain_decimal(shown_excess(verdict, 6)),
          ratio.empty() ? std::numeric_limits<double>::quiet_NaN() : verdict.ratio,
          ratio};
}

}  // namespace circles::bridge
