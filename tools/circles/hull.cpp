#include <algorithm>
#include <numeric>

#include "circles.h"

namespace {

struct Turn {
  const PointSet& p;
  mpz_class ux, uy, vx, vy, left, right;
  // > 0: o, a, b turn counter-clockwise; exact
  int operator()(size_t o, size_t a, size_t b) {
    mpz_sub(ux.get_mpz_t(), p.x[a].get_mpz_t(), p.x[o].get_mpz_t());
    mpz_sub(uy.get_mpz_t(), p.y[a].get_mpz_t(), p.y[o].get_mpz_t());
    mpz_sub(vx.get_mpz_t(), p.x[b].get_mpz_t(), p.x[o].get_mpz_t());
    mpz_sub(vy.get_mpz_t(), p.y[b].get_mpz_t(), p.y[o].get_mpz_t());
    mpz_mul(left.get_mpz_t(), ux.get_mpz_t(), vy.get_mpz_t());
    mpz_mul(right.get_mpz_t(), uy.get_mpz_t(), vx.get_mpz_t());
    return mpz_cmp(left.get_mpz_t(), right.get_mpz_t());
  }
};

}  // namespace

std::vector<size_t> convex_hull(const PointSet& points) {
  Progress progress{"convex hull"};
  std::vector<size_t> order(points.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto compare = [&](size_t a, size_t b) {
    int c = cmp(points.x[a], points.x[b]);
    if (c == 0) c = cmp(points.y[a], points.y[b]);
    return c != 0 ? c < 0 : a < b;  // the first of equal points stays: the same hull on every run
  };
  std::sort(order.begin(), order.end(), compare);
  order.erase(std::unique(order.begin(), order.end(),
                          [&](size_t a, size_t b) { return points.x[a] == points.x[b] && points.y[a] == points.y[b]; }),
              order.end());
  progress_tick(progress, 0.5);
  if (order.size() < 3) return order;

  // Monotone chain: lower chain left to right, then upper chain back.
  Turn turn{points, 0, 0, 0, 0, 0, 0};
  std::vector<size_t> hull(2 * order.size());
  size_t k = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], order[i]) <= 0) --k;
    hull[k++] = order[i];
  }
  for (size_t i = order.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], order[i]) <= 0) --k;
    hull[k++] = order[i];
  }
  hull.resize(k - 1);  // the last entry repeats the first
  progress_done(progress);
  return hull;
}
