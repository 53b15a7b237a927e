#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "circles.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;  // exact predicates, filtered in doubles
using Point = Kernel::Point_2;

// The sign of the turn o -> a -> b (1 left, -1 right, 0 straight), exact. Native coordinates are
// integers below 2^53, so nothing overflows or underflows, and the computed determinant has the
// true sign when it exceeds the rounding bound of Shewchuk's orient2d (3 + 16 eps) eps |sum of
// terms|; only the rest, points all but on one line, go to CGAL's exact predicate.
int turn(double ox, double oy, double ax, double ay, double bx, double by) {
  const double left = (ax - ox) * (by - oy), right = (ay - oy) * (bx - ox);
  const double det = left - right;
  const double bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53 * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return CGAL::orientation(Point(ox, oy), Point(ax, ay), Point(bx, by));
}

// True only when the turn surely is to the left; false when it may be straight or right.
bool surely_left(double ox, double oy, double ax, double ay, double bx, double by) {
  const double left = (ax - ox) * (by - oy), right = (ay - oy) * (bx - ox);
  return left - right > (3.0 + 16.0 * 0x1p-53) * 0x1p-53 * (std::fabs(left) + std::fabs(right));
}

// Monotone chain over `order`, sorted by (x, y, index): lower chain left to right, then upper
// chain back. `same` drops all but the first of equal points; `left(o, a, b)` is an exact
// counter-clockwise turn.
template <typename Same, typename Left>
std::vector<size_t> monotone_chain(std::vector<size_t> order, Same same, Left left) {
  order.erase(std::unique(order.begin(), order.end(), same), order.end());
  if (order.size() < 3) return order;
  std::vector<size_t> hull(2 * order.size());
  size_t k = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    while (k >= 2 && !left(hull[k - 2], hull[k - 1], order[i])) --k;
    hull[k++] = order[i];
  }
  for (size_t i = order.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && !left(hull[k - 2], hull[k - 1], order[i])) --k;
    hull[k++] = order[i];
  }
  hull.resize(k - 1);  // the last entry repeats the first
  return hull;
}

// The points farthest in eight directions, counter-clockwise, repeats removed. The sums may
// round: any points would do, for what lies strictly left of every edge of a closed polygon
// on the points lies strictly inside their hull.
std::vector<size_t> extreme_polygon(const PointSet& points) {
  const double direction[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  size_t best[8] = {};
  double reach[8];
  for (int d = 0; d < 8; ++d) reach[d] = direction[d][0] * points.x[0] + direction[d][1] * points.y[0];
  for (size_t i = 1; i < points.size(); ++i) {
    for (int d = 0; d < 8; ++d) {
      const double r = direction[d][0] * points.x[i] + direction[d][1] * points.y[i];
      if (r > reach[d]) reach[d] = r, best[d] = i;
    }
  }
  auto same = [&](size_t a, size_t b) { return points.x[a] == points.x[b] && points.y[a] == points.y[b]; };
  std::vector<size_t> polygon;
  for (size_t i : best) {
    if (polygon.empty() || !same(polygon.back(), i)) polygon.push_back(i);
  }
  while (polygon.size() > 1 && same(polygon.back(), polygon.front())) polygon.pop_back();
  return polygon;
}

// Native coordinates: the points strictly inside the polygon of extreme points cannot be
// vertices and are dropped; CGAL's predicates decide the rest exactly.
std::vector<size_t> native_hull(const PointSet& points) {
  const std::vector<size_t> vertices = extreme_polygon(points);
  const size_t edges = vertices.size() >= 3 ? vertices.size() : 0;
  std::vector<double> px, py;  // closed: edge k runs from vertex k to k + 1
  for (size_t k = 0; k <= vertices.size(); ++k) {
    px.push_back(points.x[vertices[k % vertices.size()]]);
    py.push_back(points.y[vertices[k % vertices.size()]]);
  }
  struct Survivor {
    double x, y;
    size_t index;
  };
  std::vector<Survivor> kept;  // sorted by value, not through the index: the sort stays in cache
  for (size_t i = 0; i < points.size(); ++i) {
    const double x = points.x[i], y = points.y[i];
    size_t k = 0;
    while (k < edges && surely_left(px[k], py[k], px[k + 1], py[k + 1], x, y)) ++k;
    if (edges == 0 || k < edges) kept.push_back({x, y, i});
  }
  std::sort(kept.begin(), kept.end(), [](const Survivor& a, const Survivor& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.index < b.index;  // the first of equal points stays: the same hull on every run
  });
  std::vector<size_t> order(kept.size());
  for (size_t k = 0; k < kept.size(); ++k) order[k] = kept[k].index;
  std::vector<Survivor>().swap(kept);
  return monotone_chain(
      std::move(order), [&](size_t a, size_t b) { return points.x[a] == points.x[b] && points.y[a] == points.y[b]; },
      [&](size_t o, size_t a, size_t b) {
        return turn(points.x[o], points.y[o], points.x[a], points.y[a], points.x[b], points.y[b]) > 0;
      });
}

// Big coordinates: every point, in GMP.
std::vector<size_t> big_hull(const PointSet& points) {
  const std::vector<mpz_class>&x = points.big_x, &y = points.big_y;
  std::vector<size_t> order(points.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int c = cmp(x[a], x[b]);
    if (c == 0) c = cmp(y[a], y[b]);
    return c != 0 ? c < 0 : a < b;
  });
  mpz_class ux, uy, vx, vy, left, right;
  return monotone_chain(
      std::move(order), [&](size_t a, size_t b) { return x[a] == x[b] && y[a] == y[b]; },
      [&](size_t o, size_t a, size_t b) {
        mpz_sub(ux.get_mpz_t(), x[a].get_mpz_t(), x[o].get_mpz_t());
        mpz_sub(uy.get_mpz_t(), y[a].get_mpz_t(), y[o].get_mpz_t());
        mpz_sub(vx.get_mpz_t(), x[b].get_mpz_t(), x[o].get_mpz_t());
        mpz_sub(vy.get_mpz_t(), y[b].get_mpz_t(), y[o].get_mpz_t());
        mpz_mul(left.get_mpz_t(), ux.get_mpz_t(), vy.get_mpz_t());
        mpz_mul(right.get_mpz_t(), uy.get_mpz_t(), vx.get_mpz_t());
        return mpz_cmp(left.get_mpz_t(), right.get_mpz_t()) > 0;
      });
}

}  // namespace

std::vector<size_t> convex_hull(const PointSet& points) {
  Progress progress{"convex hull"};
  std::vector<size_t> hull = points.native ? native_hull(points) : big_hull(points);
  progress_done(progress);
  return hull;
}
