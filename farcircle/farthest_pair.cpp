// The distance rule, the farthest-point pass and passes 1 to 4 with the
// midpoint of the far pair.
//
// The passes compare the rounded sums of squares, not their roots. The root
// of a double s >= 0, rounded to 80 bits, is strictly increasing in s: the
// next double after s > 0 is at least s (1 + 2^-53), its exact root more than
// root(s) (1 + 2^-55), while 80-bit values lie at most 2^-63 apart relative to
// their size, so the two correctly rounded roots differ and keep their order
// (and the root of 0 is 0, below every other). Hence root(s1) > root(s2) exactly when s1 > s2,
// and the two are equal exactly when s1 = s2: every comparison `!(M > a)`
// gives the same answer on the sums, and the same points are kept. The root
// is taken only for the values kept, where they are compared with other kinds
// of values or written. No sum is NaN: the differences are finite.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "farcircle.h"
#include "farcircle_testing.h"
#include "self_check.h"

namespace farcircle {

// The distance rule before its root: each difference goes through a double,
// the squares and their sum are formed in 80 bits, the sum is rounded to a double.
double rounded_square_sum(long double px, long double py, long double qx, long double qy) {
  const double dx = static_cast<double>(px - qx);
  const double dy = static_cast<double>(py - qy);
  const long double square_x = static_cast<long double>(dx) * dx;
  const long double square_y = static_cast<long double>(dy) * dy;
  return static_cast<double>(square_x + square_y);
}

// The root of the rounded sum, taken in 80 bits.
long double distance(long double px, long double py, long double qx, long double qy) {
  return sqrtl(rounded_square_sum(px, py, qx, qy));
}

// The pass in its plain form, with a root at every point. The reference
// is taken by reference and read at every step: pass 2 measures from its own
// destination, which moves with each replacement.
void farthest_pass_literal(const FarState& st, const long double& rx, const long double& ry, std::int32_t first,
                           long double& maximum, long double& tx, long double& ty) {
  for (std::int32_t j = first; j < st.num; ++j) {
    const long double a = distance(rx, ry, st.x[j], st.y[j]);
    if (!(maximum > a)) {  // an equal distance replaces too: the last in file order wins
      maximum = a;
      tx = st.x[j];
      ty = st.y[j];
    }
  }
}

namespace {

constexpr std::int64_t chunk_size = 128;

// A multiple of 1/2 below 2^40 in magnitude: as a double it is exact, and so
// are its differences from 32-bit coordinates. Every reference of the passes
// is one (a point, the origin or a midpoint of two points).
bool is_small_half_integer(long double v) {
  const long double twice = v * 2;
  return std::fabs(twice) < 0x1p41L && twice == std::trunc(twice);
}

// Whether some point of [start, stop) may reach `maximum`, judged in doubles.
// With exact differences dx, dy, the double sum dx*dx + dy*dy and the rounded
// sum of the distance rule are each within a factor 1 +- 2^-52 of the exact
// sum, so they are within a factor 1 + 2^-50 of each other. A double sum
// below maximum (1 - 2^-40) (a threshold rounded up by at most 2^-53) thus
// proves that the rounded sum stays below the maximum: the point would not
// replace. A false "may" costs only the exact test.
bool some_point_may_reach(const std::int32_t* xs, const std::int32_t* ys, std::int64_t start, std::int64_t stop,
                          double rx, double ry, double maximum) {
  const double threshold = maximum * (1 - 0x1p-40);
  bool may = false;
  for (std::int64_t k = start; k < stop; ++k) {
    const double dx = rx - xs[k];
    const double dy = ry - ys[k];
    may |= dx * dx + dy * dy >= threshold;
  }
  return may;
}

// The largest sum met and the last point that met it, or index -1 when none
// reached the maximum the scan started from.
struct PassBest {
  double sum;
  std::int64_t index;
};

PassBest scan_points(const FarState& st, long double rx, long double ry, std::int64_t begin, std::int64_t end,
                     double maximum, Reference reference) {
  const std::int32_t* const xs = st.x.data();
  const std::int32_t* const ys = st.y.data();
  PassBest best{maximum, -1};
  for (std::int64_t start = begin; start < end; start += chunk_size) {
    const std::int64_t stop = std::min<std::int64_t>(start + chunk_size, end);
    if (is_small_half_integer(rx) && is_small_half_integer(ry) &&
        !some_point_may_reach(xs, ys, start, stop, static_cast<double>(rx), static_cast<double>(ry), best.sum))
      continue;
    for (std::int64_t j = start; j < stop; ++j) {
      const double sum = rounded_square_sum(rx, ry, xs[j], ys[j]);
      if (!(best.sum > sum)) {  // an equal distance replaces too: the last in file order wins
        best = {sum, j};
        if (reference == Reference::follows) rx = xs[j], ry = ys[j];
      }
    }
  }
  return best;
}

}  // namespace

void farthest_pass(const FarState& st, long double rx, long double ry, std::int32_t first, double& maximum,
                   long double& tx, long double& ty, Reference reference) {
  PassBest best{maximum, -1};
  const unsigned threads = st.options.threads;
  if (reference == Reference::fixed && threads > 1 && st.num - first >= common::fewest_points_for_threads(st.options)) {
    // Each part scans from the same maximum, so a part that replaces holds
    // its largest sum and the last point with it. Taken in file order, a
    // later part with an equal sum replacing, they leave what one scan leaves.
    std::vector<PassBest> parts(threads);
    common::for_each_range(threads, first, st.num, [&](unsigned index, std::int64_t start, std::int64_t stop) {
      parts[index] = scan_points(st, rx, ry, start, stop, maximum, reference);
    });
    for (const PassBest& part : parts)
      if (part.index >= 0 && !(best.sum > part.sum)) best = part;
  } else {
    best = scan_points(st, rx, ry, first, st.num, maximum, reference);
  }
  maximum = best.sum;
  if (best.index >= 0) tx = st.x[static_cast<std::size_t>(best.index)], ty = st.y[static_cast<std::size_t>(best.index)];
}

void find_far_pair(FarState& st) {
  SELF_CHECK(st.amax == 0 && st.amax_square == 0);
  const long double x0 = st.x[0], y0 = st.y[0];
  farthest_pass(st, x0, y0, 1, st.amax_square, st.xmax3, st.ymax3, Reference::fixed);
  farthest_pass(st, st.xmax3, st.ymax3, 0, st.amax_square, st.xmax3, st.ymax3, Reference::follows);
  farthest_pass(st, st.xmax3, st.ymax3, 0, st.amax_square, st.xmax, st.ymax, Reference::fixed);
  farthest_pass(st, st.xmax, st.ymax, 0, st.amax_square, st.xmax1, st.ymax1, Reference::fixed);
  st.amax = sqrtl(st.amax_square);
  st.xsr = (st.xmax + st.xmax1) / 2;
  st.ysr = (st.ymax + st.ymax1) / 2;
}

}  // namespace farcircle
