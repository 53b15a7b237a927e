#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numeric>

#include "circles/geometry/geometry.h"

namespace circles {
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
std::vector<size_t> extreme_polygon(const PointSet& points, unsigned parts) {
  // How far a point reaches in the directions (1, 0), (1, 1), (0, 1), (-1, 1) and on round; each
  // best in a variable of its own, which the compiler keeps in a register, where an array's
  // entries would go through memory on every point.
  struct Best {
    double reach;
    size_t index = 0;
    void offer(double r, size_t i) {
      index = r > reach ? i : index;
      reach = std::max(reach, r);
    }
  };
  std::vector<std::array<Best, 8>> part_best(parts);
  in_parts(points.size(), parts, [&](unsigned part, size_t begin, size_t end) {
    const double x = points.x[begin], y = points.y[begin];
    Best b0{x, begin}, b1{x + y, begin}, b2{y, begin}, b3{y - x, begin};
    Best b4{-x, begin}, b5{-x - y, begin}, b6{-y, begin}, b7{x - y, begin};
    for (size_t i = begin + 1; i < end; ++i) {
      const double px = points.x[i], py = points.y[i];
      b0.offer(px, i), b1.offer(px + py, i), b2.offer(py, i), b3.offer(py - px, i);
      b4.offer(-px, i), b5.offer(-px - py, i), b6.offer(-py, i), b7.offer(px - py, i);
    }
    part_best[part] = {b0, b1, b2, b3, b4, b5, b6, b7};
  });
  // In part order, a later part only where it reaches strictly farther: the first best, as in one part.
  std::array<Best, 8> all = part_best[0];
  for (unsigned part = 1; part < parts; ++part) {
    for (size_t d = 0; d < 8; ++d) all[d].offer(part_best[part][d].reach, part_best[part][d].index);
  }
  size_t best[8];
  for (size_t d = 0; d < 8; ++d) best[d] = all[d].index;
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
std::vector<size_t> native_hull(const PointSet& points, unsigned threads) {
  const unsigned parts = part_count(points.size(), threads);
  const std::vector<size_t> vertices = extreme_polygon(points, parts);
  // Eight edges, the polygon's closed round and then its first edge again: one test of the
  // same edge twice decides as once, and a fixed count keeps the loop free of branches.
  Edge edge[8];
  for (size_t k = 0; k < 8; ++k) {
    const size_t from = k < vertices.size() ? k : 0;
    const size_t a = vertices[from], b = vertices[(from + 1) % vertices.size()];
    edge[k] = {points.x[a], points.y[a], points.x[b] - points.x[a], points.y[b] - points.y[a]};
  }
  auto surely_inside = [&](double x, double y) {
    bool inside = vertices.size() >= 3;
    for (const Edge& e : edge) inside &= surely_left(e, x, y);
    return inside;
  };
  // A box whose corners lie surely inside the polygon: what lies strictly inside it lies strictly
  // inside the polygon, as the polygon is convex, and four comparisons tell most points so.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // empty until one is found
  double low_x = points.x[vertices[0]], high_x = low_x, low_y = points.y[vertices[0]], high_y = low_y;
  for (size_t v : vertices) {
    low_x = std::min(low_x, points.x[v]), high_x = std::max(high_x, points.x[v]);
    low_y = std::min(low_y, points.y[v]), high_y = std::max(high_y, points.y[v]);
  }
  const double middle_x = low_x / 2 + high_x / 2, middle_y = low_y / 2 + high_y / 2;
  for (double part : {0.7, 0.5, 0.3}) {
    const double wx = (high_x - low_x) / 2 * part, wy = (high_y - low_y) / 2 * part;
    const double bx0 = middle_x - wx, bx1 = middle_x + wx, by0 = middle_y - wy, by1 = middle_y + wy;
    if (surely_inside(bx0, by0) && surely_inside(bx1, by0) && surely_inside(bx1, by1) && surely_inside(bx0, by1)) {
      x0 = bx0, x1 = bx1, y0 = by0, y1 = by1;
      break;
    }
  }
  struct Survivor {
    double x, y;
    size_t index;
  };
  // By value, not through the index: the sort and the chain stay in cache. The order is total
  // (the index breaks ties; the first of equal points stays: the same hull on every run), so the
  // parts sorted apart and merged give the one order a single sort gives.
  auto before = [](const Survivor& a, const Survivor& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.index < b.index;
  };
  // A later copy of a polygon vertex is no vertex either: each polygon vertex is the first point
  // at its place (the first that reached farthest), and the chain keeps the first of equal points.
  auto copy_of_vertex = [&](double x, double y, size_t i) {
    for (size_t v : vertices) {
      if (x == points.x[v] && y == points.y[v] && i != v) return true;
    }
    return false;
  };
  std::vector<std::vector<Survivor>> part_kept(parts);
  in_parts(points.size(), parts, [&](unsigned part, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const double x = points.x[i], y = points.y[i];
      if ((x0 < x && x < x1 && y0 < y && y < y1) || surely_inside(x, y) || copy_of_vertex(x, y, i)) continue;
      part_kept[part].push_back({x, y, i});
    }
    std::sort(part_kept[part].begin(), part_kept[part].end(), before);
  });
  // Joined in part order, then merged in pairs, round by round, between two buffers made once.
  std::vector<size_t> bounds{0};
  for (const std::vector<Survivor>& found : part_kept) bounds.push_back(bounds.back() + found.size());
  std::vector<Survivor> kept(bounds.back()), spare(parts > 1 ? bounds.back() : 0);
  for (unsigned part = 0; part < parts; ++part) {
    std::copy(part_kept[part].begin(), part_kept[part].end(), kept.begin() + static_cast<ptrdiff_t>(bounds[part]));
    std::vector<Survivor>().swap(part_kept[part]);
  }
  while (bounds.size() > 2) {
    std::vector<size_t> joined{0};
    for (size_t k = 0; k + 1 < bounds.size(); k += 2) {
      const auto from = kept.begin(), to = spare.begin();
      const size_t a = bounds[k], b = bounds[k + 1], c = k + 2 < bounds.size() ? bounds[k + 2] : b;
      std::merge(from + static_cast<ptrdiff_t>(a), from + static_cast<ptrdiff_t>(b), from + static_cast<ptrdiff_t>(b),
                 from + static_cast<ptrdiff_t>(c), to + static_cast<ptrdiff_t>(a), before);
      joined.push_back(c);
    }
    kept.swap(spare);
    bounds = std::move(joined);
  }
  std::vector<Survivor>().swap(spare);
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

std::vector<size_t> convex_hull(const PointSet& points, unsigned threads) {
  if (!points.native) return big_hull(points);
  try {
    return native_hull(points, threads);
  } catch (const std::bad_alloc&) {
    if (threads <= 1) throw;
    return native_hull(points, 1);  // the parts' lists and the merge's second buffer: one part needs neither
  }
}

}  // namespace circles
