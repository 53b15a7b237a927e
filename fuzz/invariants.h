// What every run of a core must satisfy, whatever its input: shared by the
// fuzz targets and the stress tests. Each check returns an empty string when
// it holds, or a description of what broke.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "run_error.h"

namespace invariants {

// "-?D+.DDD" (three decimals) or, trimmed, "-?D+(.D{1,3})?" without trailing zeros.
inline bool is_number(std::string_view text, bool trimmed) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t integer_start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == integer_start) return false;
  if (i == text.size()) return trimmed;
  if (text[i] != '.') return false;
  const std::size_t fraction_start = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t fraction = i - fraction_start;
  if (i != text.size()) return false;
  if (!trimmed) return fraction == 3;
  return fraction >= 1 && fraction <= 3 && text.back() != '0';
}

// Exactly three numbers separated by single blanks, then `line_end`.
inline std::string check_circle_line(const std::string& text, bool trimmed, std::string_view line_end) {
  if (text.size() < line_end.size() || text.compare(text.size() - line_end.size(), line_end.size(), line_end) != 0)
    return "the circle line does not end as it should: \"" + text + "\"";
  const std::string_view body(text.data(), text.size() - line_end.size());
  const std::size_t first = body.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : body.find(' ', first + 1);
  if (second == std::string_view::npos || body.find(' ', second + 1) != std::string_view::npos ||
      !is_number(body.substr(0, first), trimmed) || !is_number(body.substr(first + 1, second - first - 1), trimmed) ||
      !is_number(body.substr(second + 1), trimmed))
    return "not a well-formed circle line: \"" + text + "\"";
  return "";
}

// The lines a reader can name: those before the end of the file or its first Ctrl-Z.
// `ends` says which byte ends a line; for CR-terminated lines an LF right after
// a CR belongs to it, and `lone_lf_counts` says whether any other LF does.
struct LineRule {
  unsigned char ends;
  bool lone_lf_counts = false;
};

inline std::int64_t last_line(std::string_view bytes, LineRule rule) {
  std::int64_t line = 1;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != common::ctrl_z; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == rule.ends || (rule.lone_lf_counts && c == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++line;
  }
  return line;
}

// The message names a line that exists, or none; what it says is printable
// text (bad bytes in it are escaped).
inline std::string check_error(const common::RunError& error, std::string_view bytes, LineRule rule) {
  if (error.exit_status == 0) return "an error with exit status 0: " + error.what;
  if (error.what.empty()) return "an error that says nothing";
  if (error.line < 0 || error.line > last_line(bytes, rule))
    return "line " + std::to_string(error.line) + " is not in the input (it has " +
           std::to_string(last_line(bytes, rule)) + "): " + error.what;
  for (const std::string* text : {&error.what, &error.detail})
    for (const char c : *text)
      if (c < 0x20 || c > 0x7e) return "an unprintable byte in the message: " + error.what;
  return "";
}

inline bool same_outcome(const common::RunOutcome& a, const common::RunOutcome& b) {
  if (a.circle_text != b.circle_text || a.error.has_value() != b.error.has_value()) return false;
  if (!a.error) return true;
  const common::RunError &x = *a.error, &y = *b.error;
  return x.file == y.file && x.line == y.line && x.what == y.what && x.detail == y.detail &&
         x.exit_status == y.exit_status && x.stream == y.stream;
}

// Runs a core on bytes twice: as one block, and handed out a few bytes at a
// time (so block boundaries fall inside tokens). Both must give the same result.
template <typename Core>
common::RunOutcome run_both_ways(Core core, std::string_view bytes, std::string& problem) {
  common::MemoryByteSource whole(bytes);
  common::RunOutcome outcome = core(whole);
  common::MemoryByteSource pieces(bytes, 1 + bytes.size() % 7);
  if (!same_outcome(outcome, core(pieces))) problem = "the result depends on where the blocks end";
  return outcome;
}

// --- Exact enclosure, on the written decimals -------------------------------

// A decimal as digits and a scale: value = digits / 10^scale.
struct Decimal {
  mpz_class digits;
  int scale = 0;
};

inline bool parse_decimal(std::string_view text, Decimal& out) {
  std::string digits;
  int scale = -1;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') digits += text[i++];
  const std::size_t start = i;
  for (; i < text.size(); ++i) {
    if (text[i] == '.' && scale < 0 && i > start) {
      scale = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      digits += text[i];
      if (scale >= 0) ++scale;
    } else {
      return false;
    }
  }
  if (i == start || scale == 0) return false;  // no digits, or a bare point
  out.digits = mpz_class(digits, 10);
  out.scale = scale < 0 ? 0 : scale;
  return true;
}

inline mpz_class power_of_ten(int k) {
  mpz_class value;
  mpz_ui_pow_ui(value.get_mpz_t(), 10, static_cast<unsigned long>(k));
  return value;
}

struct ExactPoint {
  Decimal x, y;
};

// Whether a point at squared distance d2 from the written centre lies beyond
// r + m with m = a·(1 + sqrt 2), all on one integer grid. With s = r + a:
// (s + a·sqrt 2)^2 = s^2 + 2a^2 + 2as·sqrt 2, so it asks whether
// L = d2 - s^2 - 2a^2 exceeds K·sqrt 2 with K = 2as, by signs and squares.
inline bool beyond_margin(const mpz_class& d2, const mpz_class& r, const mpz_class& a) {
  const mpz_class s = r + a;
  const mpz_class k = 2 * a * s;
  if (sgn(s) < 0 && s * s > 2 * a * a) return true;  // r + m < 0: no distance is within it
  const mpz_class l = d2 - s * s - 2 * a * a;
  if (sgn(l) >= 0 && sgn(k) <= 0) return sgn(l) > 0 || sgn(k) < 0;
  if (sgn(l) < 0 && sgn(k) >= 0) return false;
  const mpz_class l2 = l * l, k2 = 2 * k * k;
  return sgn(l) > 0 ? l2 > k2 : l2 < k2;
}

// How many points lie farther from the written centre than the written radius
// plus 0.0005·(1 + sqrt 2), more than three written decimals can explain, plus
// `allowance` (at least 0): what the method's own rounding may add.
inline std::size_t count_outside(const std::vector<ExactPoint>& points, const std::string& circle_text,
                                 double allowance = 0) {
  const std::size_t first = circle_text.find(' ');
  const std::size_t second = circle_text.find(' ', first + 1);
  std::size_t end = circle_text.size();
  while (end > second && (circle_text[end - 1] == '\r' || circle_text[end - 1] == '\n')) --end;
  Decimal cx, cy, r;
  if (!parse_decimal(std::string_view(circle_text).substr(0, first), cx) ||
      !parse_decimal(std::string_view(circle_text).substr(first + 1, second - first - 1), cy) ||
      !parse_decimal(std::string_view(circle_text).substr(second + 1, end - second - 1), r))
    return points.size();
  int grid = std::max({4, cx.scale, cy.scale, r.scale});
  for (const ExactPoint& p : points) grid = std::max({grid, p.x.scale, p.y.scale});
  auto on_grid = [grid](const Decimal& d) -> mpz_class { return d.digits * power_of_ten(grid - d.scale); };
  mpz_class extra;  // the allowance on the grid, rounded up
  mpz_set_d(extra.get_mpz_t(), std::ceil(allowance * std::pow(10.0, grid)));
  const mpz_class gx = on_grid(cx), gy = on_grid(cy), gr = on_grid(r) + extra, a = 5 * power_of_ten(grid - 4);
  const mpz_class r2 = gr * gr;
  std::size_t outside = 0;
  for (const ExactPoint& p : points) {
    const mpz_class dx = on_grid(p.x) - gx, dy = on_grid(p.y) - gy;
    const mpz_class d2 = dx * dx + dy * dy;
    if ((sgn(gr) < 0 || d2 > r2) && beyond_margin(d2, gr, a)) ++outside;
  }
  return outside;
}

// --- What the angle method guarantees ----------------------------------------
//
// The angle method keeps, for a side A B, the vertex K with the largest rounded
// cosine. Where the rounded cosines of two vertices are off by at most eta/2
// each, the true cosine of any vertex j exceeds that of K by at most eta. Then
// j sees A B under an angle no smaller than t' with cos t' = cos t + eta (t the
// angle at K), so it lies within the circle through A and B whose inscribed
// angle is t'. Both circles share the chord c = |A B|; the point of the larger
// one farthest from the centre of the smaller lies beyond it by
//   e = (c/2)(cot(t'/2) - cot(t/2)) = R sin t (sin t'/x' - sin t/x)
//     <= R sin^2 t * eta / (x x')       with x = 1 - cos t, x' = x - eta,
//     <= 4 R eta / x                    while x >= 2 eta,
// and x >= sin^2 t / 2 = c^2 / (8 R^2), R the circle's radius. So
//   e <= 32 R^3 eta / c^2,  valid while c^2 >= 16 eta R^2,
// with c at least the closest distance between two distinct points. Tiny angles
// (a short side seen from far away) are where the rounding tells vertices apart
// worst: with integers near 2^30 (R about 5e8, c of a few units) the bound
// exceeds the radius itself, and the six-point set of the program regressions
// leaves a point 5.0 outside.
// The centre is then constructed from the two bisectors: each is off by a few
// units of rounding of the coordinates' magnitude M and of R, and crossing them
// at the triangle's smallest angle (sin >= c / (2R)) multiplies that by up to
// 2R/c; (M + R)(R/c) 2^-55 allows about forty times that. A hull that can
// leave points out adds how far out, relative to the radius. Returns the
// allowance for the written circle, or infinity where the bound says nothing
// useful (not below the radius).
struct AngleMethodRounding {
  double eta;                    // twice the largest error of one rounded cosine
  double hull_error_per_radius;  // how far outside its hull a point may lie, over the radius
};

inline double angle_method_allowance(const std::vector<ExactPoint>& points, const std::string& circle_text,
                                     AngleMethodRounding rounding) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  auto value = [](const Decimal& d) { return d.digits.get_d() / std::pow(10.0, d.scale); };
  const std::size_t radius_start = circle_text.rfind(' ');
  if (radius_start == std::string::npos) return infinity;
  Decimal written;
  std::string radius_text = circle_text.substr(radius_start + 1);
  while (!radius_text.empty() && (radius_text.back() == '\r' || radius_text.back() == '\n')) radius_text.pop_back();
  if (!parse_decimal(radius_text, written)) return infinity;
  const double radius = value(written) * (1 + 0x1p-40) + 0.001;
  double magnitude = 0, closest = infinity;
  std::vector<std::pair<double, double>> xy;
  for (const ExactPoint& p : points) {
    xy.emplace_back(value(p.x), value(p.y));
    magnitude = std::max({magnitude, std::fabs(xy.back().first), std::fabs(xy.back().second)});
  }
  for (std::size_t i = 0; i < xy.size(); ++i)
    for (std::size_t j = i + 1; j < xy.size(); ++j) {
      const double d = std::hypot(xy[i].first - xy[j].first, xy[i].second - xy[j].second);
      if (d > 0) closest = std::min(closest, d * (1 - 0x1p-40));
    }
  // The method sees each coordinate rounded to 80 bits, within M 2^-64.
  const double input = magnitude * 0x1p-62;
  if (closest == infinity) return input;  // one distinct point: nothing to choose between
  if (closest * closest < 16 * rounding.eta * radius * radius) return infinity;
  const double ties = 32 * radius * radius * radius * rounding.eta / (closest * closest);
  const double construction = (magnitude + radius) * (radius / closest) * 0x1p-55;
  const double allowance = input + ties + construction + rounding.hull_error_per_radius * radius;
  return allowance < radius ? allowance : infinity;
}

// program: with coordinates below 2^30 in magnitude every squared distance
// (below 2^63) and every numerator (p2 + p3) - p1 of the law of cosines (below
// 2^64) is an integer that 80 bits hold exactly; a cosine then takes four
// roundings (two roots, a product, a quotient), each within 2^-64 relative, so
// it is off by less than 2^-61.9, and eta = 2^-60 covers two of them. Its sign
// is exact, so the diameter and obtuse-angle tests decide as exact arithmetic
// would; the hull is exact. Beyond 2^30 the squares round: no bound is claimed.
inline constexpr AngleMethodRounding program_rounding{0x1p-60, 0};

// wrapcircle: real coordinates round in every difference and square, so a
// cosine of a vertex far from the side, where the ties are, takes about 13
// roundings of 2^-64; eta = 2^-57 allows four times that. Its gift wrap compares
// rounded cosines of directions too, which tell nearly horizontal directions
// apart to about 2^-31 radians only: a point can lie outside the hull by about
// 2^-28 of the hull's width (2R), and 2^-25 of R allows four times that. Where
// such cosines tie at exactly 1 the step takes the last point in file order,
// and a point can lie far outside: no bound holds there.
inline constexpr AngleMethodRounding wrapcircle_rounding{0x1p-57, 0x1p-25};

// The circle holds every point up to the decimals and the method's allowance.
inline std::string check_enclosure(const std::vector<ExactPoint>& points, const std::string& circle_text,
                                   AngleMethodRounding rounding) {
  const double allowance = angle_method_allowance(points, circle_text, rounding);
  if (allowance == std::numeric_limits<double>::infinity() || count_outside(points, circle_text, allowance) == 0)
    return "";
  return "a point outside the circle " + circle_text + " beyond the allowance " + std::to_string(allowance);
}

// A point file in its plainest form: the count on a line, then "x y" per line,
// single blanks, lines ending in CR LF, numbers "-?D+" or (reals) "-?D+(.D+)?".
// Anything after the last point is left alone, as the readers leave it. Other
// files are valid too, but their points are left to the readers' own tests.
inline bool parse_plain_point_file(std::string_view bytes, bool reals, std::vector<ExactPoint>& points) {
  std::size_t i = 0;
  auto number = [&](char stop, Decimal& out) {
    const std::size_t end = bytes.find(stop, i);
    if (end == std::string_view::npos) return false;
    const std::string_view token = bytes.substr(i, end - i);
    if (!reals && token.find('.') != std::string_view::npos) return false;
    if (token.size() > 20 || !parse_decimal(token, out)) return false;
    i = end + 1;
    return true;
  };
  auto line_end = [&] {
    if (i < bytes.size() && bytes[i] == '\n') ++i;
    return true;
  };
  Decimal count;
  if (!number('\r', count) || !line_end() || count.scale != 0 || count.digits < 1 || count.digits > 100000)
    return false;
  points.clear();
  for (long n = count.digits.get_si(); n > 0; --n) {
    ExactPoint p;
    if (!number(' ', p.x) || !number('\r', p.y) || !line_end()) return false;
    points.push_back(p);
  }
  return true;
}

}  // namespace invariants
