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

// An edge of the polygon of extreme points, from (x, y) on by (dx, dy).
struct Edge {
  double x, y, dx, dy;
};

// True only when the point surely lies left of the edge; false when it may lie on or right of it.
// The same sums in the same order as turn(), so the same bound.
bool surely_left(const Edge& e, double px, double py) {
  const double left = e.dx * (py - e.y), right = e.dy * (px - e.x);
  return left - right > (3.0 + 16.0 * 0x1p-53) * 0x1p-53 * (std::fabs(left) + std::fabs(right));
}

// Monotone chain over `order`, sorted by (x, y, index): lower chain left to right, then upper
// chain back. `same` drops all but the first of equal points; `left(o, a, b)` is an exact
// counter-clockwise turn.
template <typename Item, typename Same, typename Left>
std::vector<Item> monotone_chain(std::vector<Item> order, Same same, Left left) {
  order.erase(std::unique(order.begin(), order.end(), same), order.end());
  if (order.size() < 3) return order;
  std::vector<Item> hull;  // grows as the chain does: room for every point only when every point is a vertex
  for (size_t i = 0; i < order.size(); ++i) {
    while (hull.size() >= 2 && !left(hull[hull.size() - 2], hull.back(), order[i])) hull.pop_back();
    hull.push_back(order[i]);
  }
  for (size_t i = order.size() - 1, lower = hull.size() + 1; i-- > 0;) {
    while (hull.size() >= lower && !left(hull[hull.size() - 2], hull.back(), order[i])) hull.pop_back();
    hull.push_back(order[i]);
  }
  hull.pop_back();  // the last entry repeats the first
  return hull;
}

// The points farthest in eight directions, counter-clockwise, repeats removed. The sums may
// round: any points would do, for what lies strictly left of every edge of a closed polygon
// on the points lies strictly inside their hull.
std::vector<size_t> extreme_polygon(const PointSet& points) {
  // How far a point reaches in the directions (1, 0), (1, 1), (0, 1), (-1, 1) and on round.
  auto reaches = [&](size_t i, double(&r)[8]) {
    const double x = points.x[i], y = points.y[i];
    r[0] = x, r[1] = x + y, r[2] = y, r[3] = y - x, r[4] = -x, r[5] = -x - y, r[6] = -y, r[7] = x - y;
  };
  size_t best[8] = {};
  double reach[8], r[8];
  reaches(0, reach);
  for (size_t i = 1; i < points.size(); ++i) {
    reaches(i, r);
    for (int d = 0; d < 8; ++d) {
      best[d] = r[d] > reach[d] ? i : best[d];
      reach[d] = std::max(reach[d], r[d]);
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
  // Eight edges, the polygon's closed round and then its first edge again: one test of the
  // same edge twice decides as once, and a fixed count keeps the loop free of branches.
  Edge edge[8];
  for (size_t k = 0; k < 8; ++k) {
    const size_t from = k < vertices.size() ? k : 0;
    const size_t a = vertices[from], b = vertices[(from + 1) % vertices.size()];
    edge[k] = {points.x[a], points.y[a], points.x[b] - points.x[a], points.y[b] - points.y[a]};
  }
  struct Survivor {
    double x, y;
    size_t index;
  };
  std::vector<Survivor> kept;  // by value, not through the index: the sort and the chain stay in cache
  for (size_t i = 0; i < points.size(); ++i) {
    const double x = points.x[i], y = points.y[i];
    bool inside = vertices.size() >= 3;
    for (const Edge& e : edge) inside &= surely_left(e, x, y);
    if (!inside) kept.push_back({x, y, i});
  }
  std::sort(kept.begin(), kept.end(), [](const Survivor& a, const Survivor& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.index < b.index;  // the first of equal points stays: the same hull on every run
  });
  const std::vector<Survivor> chain = monotone_chain(
      std::move(kept), [](const Survivor& a, const Survivor& b) { return a.x == b.x && a.y == b.y; },
      [](const Survivor& o, const Survivor& a, const Survivor& b) { return turn(o.x, o.y, a.x, a.y, b.x, b.y) > 0; });
  std::vector<size_t> hull(chain.size());
  for (size_t k = 0; k < chain.size(); ++k) hull[k] = chain[k].index;
  return hull;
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
