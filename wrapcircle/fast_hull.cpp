// The gift wrap without its cost of points times hull vertices: the same steps
// as walk_chain takes, each one looking only at the points that can win it.
//
// Invariant of every step (up chain; the down chain is the same picture turned
// by 180 degrees, which leaves every cross product and every rounding alone):
// the step takes the lexicographically greatest (rounded cosine, file position)
// among its candidates, which is exactly what the literal ">=" scan in file
// order takes. The fast step computes that maximum over a subset and proves
// that no other candidate reaches it:
//
// - A rounded cosine is within 2^-61 of the exact cosine of the exact angle
//   theta in [0, pi] of p - c (rounded differences, squares, sum, root and
//   quotient, each off by at most 2^-64 relatively; nothing underflows or
//   overflows within `safe_range`, which also keeps every cosine within [-1, 1]
//   and every flag of check_arithmetic clear, so the literal walk raises none).
// - If theta_q > theta_w + phi with cos(theta_w) - cos(theta_w + phi) > 2^-60,
//   then q's rounded cosine is below w's. Since that difference is
//   2 sin(theta_w + phi/2) sin(phi/2) >= 2 sin^2(phi/2), phi = 2^-28 always
//   suffices; where |cos w| <= 1 - 2^-20, sin(theta_w) >= 2^-10 and phi = 2^-48
//   does. Near a horizontal direction one rounding step of the cosine spans an
//   angle of about 2^-32, which is why phi is so much wider there.
// - A point whose distance to the left of the line c -> w exceeds L phi (L
//   bounds every distance between points) has theta > theta_w + phi.
// The points are grouped by the triangles (O, V_i, V_i+1) of the exact hull V
// around an inner point O. A triangle whose three corners all lie that far to
// the left cannot hold a winner. Along a convex polygon the corners that far to
// the left form one cyclic run, and c (inside the triangle of its own sector,
// on the line) keeps a corner of that triangle out of it; so when O and the two
// corners bounding the unexamined sectors are that far to the left, so is every
// unexamined triangle. Points deep inside the hull (depth > D, by the barycentric
// bound depth >= alpha * depth(O)) are never examined: the supporting line of
// the hull parallel to c -> w lies at most sigma to its right, sigma being the
// largest distance of an examined-arc corner to the right, and D > sigma + L phi
// puts them far enough to the left. Where any of this cannot be shown (a deep
// current vertex, O not to the left, sigma too large) the step scans every
// point as the literal walk does; where the exact predicate cannot hold the
// coordinates, the whole wrap is the literal one.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <numbers>

#include "wrapcircle.h"

namespace {

struct Undecidable {};  // the exact predicate cannot hold these coordinates

using Wide = unsigned __int128;

// |a| * |b| as 256 bits (high, low), for |a|, |b| < 2^126.
void multiply(Wide a, Wide b, Wide& high, Wide& low) {
  const Wide mask = ~std::uint64_t{0};
  const Wide a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
  const Wide p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const Wide middle = (p00 >> 64) + (p01 & mask) + (p10 & mask);
  low = (p00 & mask) | (middle << 64);
  high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

// The sign of a*b - c*d for 126-bit integers.
int sign_of_difference(__int128 a, __int128 b, __int128 c, __int128 d) {
  auto magnitude = [](__int128 v) { return v < 0 ? -static_cast<Wide>(v) : static_cast<Wide>(v); };
  const int s1 = (a == 0 || b == 0) ? 0 : ((a < 0) != (b < 0) ? -1 : 1);
  const int s2 = (c == 0 || d == 0) ? 0 : ((c < 0) != (d < 0) ? -1 : 1);
  if (s1 != s2) return s1 > s2 ? 1 : -1;
  if (s1 == 0) return 0;
  Wide h1, l1, h2, l2;
  multiply(magnitude(a), magnitude(b), h1, l1);
  multiply(magnitude(c), magnitude(d), h2, l2);
  const int order = h1 != h2 ? (h1 > h2 ? 1 : -1) : (l1 != l2 ? (l1 > l2 ? 1 : -1) : 0);
  return s1 * order;
}

struct FastWrap {
  WrapState& st;
  int unit_exponent = 0;  // every coordinate is an integer times 2^unit_exponent
  long double span = 0;   // L: bounds every distance between two points
  std::vector<std::int32_t> corner_index;  // the hull, counter-clockwise, no three in line
  ExtPoint inner{0, 0};           // O
  std::vector<double> corner_angles;  // around O, increasing from corner 0: a first guess only
  long double deep_ratio = 0;  // a point is deep beyond this share of O's height over its edge
  std::vector<std::int32_t> sector_start;   // kept positions by sector
  std::vector<std::int32_t> kept;
  long double deep_depth = 0;  // D
  std::vector<char> stood_on;

  explicit FastWrap(WrapState& state) : st(state) {}

  __int128 integer(long double v) const { return static_cast<__int128>(std::ldexp(v, -unit_exponent)); }

  // The sign of cross(b - a, c - a), exactly: a filter with a proven bound,
  // then 256-bit integers.
  int orientation(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) const {
    const long double t1 = (b.x - a.x) * (c.y - a.y);
    const long double t2 = (b.y - a.y) * (c.x - a.x);
    const long double det = t1 - t2;
    const long double bound = 0x1p-61L * (std::fabs(t1) + std::fabs(t2));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    const __int128 ax = integer(a.x), ay = integer(a.y);
    return sign_of_difference(integer(b.x) - ax, integer(c.y) - ay, integer(b.y) - ay, integer(c.x) - ax);
  }

  // Every non-zero coordinate within [2^-4000, 2^4000] (no square of a
  // difference underflows or overflows) and all of them integers times one
  // power of two, below 2^124 in size.
  bool safe_range() {
    int lowest = INT32_MAX, highest = INT32_MIN;
    long double largest = 0;
    for (std::int32_t i = 1; i <= st.point_count; ++i) {
      for (const long double v : {st.points[i].x, st.points[i].y}) {
        if (v == 0) continue;
        const int e = std::ilogb(v);
        lowest = std::min(lowest, e - 63);
        highest = std::max(highest, e);
        largest = std::max(largest, std::fabs(v));
      }
    }
    if (largest == 0) return false;
    if (lowest < -4063 || highest > 4000 || highest + 1 - lowest > 124) return false;
    unit_exponent = lowest;
    span = 4 * largest;
    return true;
  }

  // The exact hull of the points: those strictly inside a polygon of eight
  // extreme points are passed over, the rest go through a monotone chain.
  bool build_hull() {
    const std::int32_t n = st.point_count;
    std::int32_t extreme[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    auto key = [&](std::int32_t i, int k) {
      const ExtPoint& p = st.points[i];
      switch (k) {
        case 0: return p.x;
        case 1: return p.x + p.y;
        case 2: return p.y;
        case 3: return p.y - p.x;
        case 4: return -p.x;
        case 5: return -p.x - p.y;
        case 6: return -p.y;
        default: return p.x - p.y;
      }
    };
    for (std::int32_t i = 2; i <= n; ++i)
      for (int k = 0; k < 8; ++k)
        if (key(i, k) > key(extreme[k], k)) extreme[k] = i;
    std::vector<ExtPoint> octagon;
    for (const std::int32_t i : extreme)
      if (octagon.empty() || !same_point(octagon.back(), st.points[i])) octagon.push_back(st.points[i]);
    while (octagon.size() > 1 && same_point(octagon.front(), octagon.back())) octagon.pop_back();
    // A disk inside the polygon answers for most points at the cost of a square.
    const Disk quick = octagon.size() >= 3 ? inner_disk(octagon) : Disk{};
    std::vector<std::int32_t> rest;
    for (std::int32_t i = 1; i <= n; ++i) {
      const ExtPoint& p = st.points[i];
      if (quick.holds(p)) continue;
      bool inside = octagon.size() >= 3;
      for (std::size_t k = 0; k < octagon.size() && inside; ++k)
        inside = orientation(octagon[k], octagon[(k + 1) % octagon.size()], p) > 0;
      if (!inside) rest.push_back(i);
    }
    std::sort(rest.begin(), rest.end(), [&](std::int32_t a, std::int32_t b) {
      const ExtPoint &p = st.points[a], &q = st.points[b];
      return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    // Each point enters the lower or the upper chain, so n + 1 entries hold both.
    std::vector<std::int32_t> chain(rest.size() + 2);
    auto at = [&](std::size_t k) -> const ExtPoint& { return st.points[chain[k]]; };
    std::size_t k = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const ExtPoint& p = st.points[rest[i]];
      while (k >= 2 && orientation(at(k - 2), at(k - 1), p) <= 0) --k;
      if (k == 0 || !same_point(at(k - 1), p)) chain[k++] = rest[i];
    }
    for (std::size_t i = rest.size(), lower = k + 1; i-- > 0;) {
      const ExtPoint& p = st.points[rest[i]];
      while (k >= lower && orientation(at(k - 2), at(k - 1), p) <= 0) --k;
      if (!same_point(at(k - 1), p)) chain[k++] = rest[i];
    }
    chain.resize(k - 1);  // the first point came round again
    corner_index = std::move(chain);
    return corner_index.size() >= 3;
  }

  // O, the corners' angles around it and the depth each sector's points need to be deep.
  bool place_inner_point() {
    const std::size_t m = corner_index.size();
    long double sx = 0, sy = 0;
    for (std::size_t i = 0; i < m; ++i) sx += corner(i).x, sy += corner(i).y;
    inner = {sx / m, sy / m};
    // A lower bound of O's distance to every edge line: its depth in the hull.
    long double inner_depth = INFINITY;
    for (std::size_t i = 0; i < m; ++i) {
      const ExtPoint &a = corner(i), &b = corner(next(i));
      const long double ex = b.x - a.x, ey = b.y - a.y;
      const long double slack = 0x1p-58L * (std::fabs(ex) + std::fabs(ey)) * span;
      const long double height = ex * (inner.y - a.y) - ey * (inner.x - a.x);
      inner_depth = std::min(inner_depth, (height - slack) / (std::sqrt(ex * ex + ey * ey) * (1 + 0x1p-58L)));
    }
    if (!(inner_depth > 0)) return false;
    deep_depth = span * 0x1p-22L;
    deep_ratio = deep_depth / inner_depth * (1 + 0x1p-50L);
    corner_angles.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
      double angle = std::atan2(static_cast<double>(corner(i).y - inner.y), static_cast<double>(corner(i).x - inner.x));
      while (i > 0 && angle < corner_angles[i - 1]) angle += 2 * std::numbers::pi;
      corner_angles[i] = angle;
    }
    return true;
  }

  const ExtPoint& corner(std::size_t i) const { return st.points[corner_index[i]]; }
  std::size_t next(std::size_t i) const { return i + 1 == corner_index.size() ? 0 : i + 1; }
  std::size_t previous(std::size_t i) const { return i == 0 ? corner_index.size() - 1 : i - 1; }

  // The sector [O V_i, O V_i+1) that holds p, found by angle and settled by
  // the exact predicate; O itself goes to sector 0.
  std::size_t sector_of(const ExtPoint& p) const {
    if (same_point(p, inner)) return 0;
    const std::size_t m = corner_index.size();
    double angle = std::atan2(static_cast<double>(p.y - inner.y), static_cast<double>(p.x - inner.x));
    const double turn = 2 * std::numbers::pi;
    while (angle < corner_angles[0]) angle += turn;
    while (angle >= corner_angles[0] + turn) angle -= turn;
    std::size_t i = static_cast<std::size_t>(std::upper_bound(corner_angles.begin(), corner_angles.end(), angle) -
                                             corner_angles.begin());
    i = i == 0 ? m - 1 : i - 1;
    for (std::size_t tries = 0; tries <= m; ++tries) {
      if (orientation(inner, corner(i), p) < 0)
        i = previous(i);
      else if (orientation(inner, corner(next(i)), p) >= 0)
        i = next(i);
      else
        return i;
    }
    throw Undecidable{};
  }

  // Deeper than D: past deep_ratio of O's height over the sector's edge, both
  // heights taken with their rounding against the point.
  bool deep(const ExtPoint& p, std::size_t sector) const {
    const ExtPoint &a = corner(sector), &b = corner(next(sector));
    const long double ex = b.x - a.x, ey = b.y - a.y;
    const long double slack = 0x1p-58L * (std::fabs(ex) + std::fabs(ey)) * span;
    const long double height = ex * (inner.y - a.y) - ey * (inner.x - a.x);
    return ex * (p.y - a.y) - ey * (p.x - a.x) - slack > deep_ratio * (height + slack) * (1 + 0x1p-58L) + slack;
  }

  // The points that are not deep, by sector, in two passes (a table of every
  // point's sector would cost more memory than finding it twice).
  void group_points() {
    const std::size_t m = corner_index.size();
    sector_start.assign(m + 1, 0);
    std::vector<ExtPoint> hull(m);
    for (std::size_t i = 0; i < m; ++i) hull[i] = corner(i);
    const Disk quick = inner_disk(hull, deep_depth);  // its points lie deeper than D
    hull = {};
    for (std::int32_t j = 1; j <= st.point_count; ++j) {
      if (quick.holds(st.points[j])) continue;
      const std::size_t s = sector_of(st.points[j]);
      if (!deep(st.points[j], s)) ++sector_start[s + 1];
    }
    for (std::size_t s = 0; s < m; ++s) sector_start[s + 1] += sector_start[s];
    kept.resize(static_cast<std::size_t>(sector_start[m]));
    std::vector<std::int32_t> fill(sector_start.begin(), sector_start.end() - 1);
    for (std::int32_t j = 1; j <= st.point_count; ++j) {
      if (quick.holds(st.points[j])) continue;
      const std::size_t s = sector_of(st.points[j]);
      if (!deep(st.points[j], s)) kept[static_cast<std::size_t>(fill[s]++)] = j;
    }
  }

  // A disk around the centroid of a polygon (counter-clockwise, its edges
  // not longer than span) that lies inside it by `margin`; empty when none does.
  struct Disk {
    ExtPoint centre{0, 0};
    long double radius_squared = -1;
    bool holds(const ExtPoint& p) const {
      const long double dx = p.x - centre.x, dy = p.y - centre.y;
      return dx * dx + dy * dy < radius_squared;
    }
  };
  Disk inner_disk(const std::vector<ExtPoint>& polygon, long double margin = 0) const {
    const std::size_t m = polygon.size();
    long double sx = 0, sy = 0;
    for (const ExtPoint& v : polygon) sx += v.x, sy += v.y;
    Disk disk;
    disk.centre = {sx / m, sy / m};
    long double depth = INFINITY;
    for (std::size_t i = 0; i < m; ++i) {
      const ExtPoint &a = polygon[i], &b = polygon[(i + 1) % m];
      const long double ex = b.x - a.x, ey = b.y - a.y;
      const long double slack = 0x1p-58L * (std::fabs(ex) + std::fabs(ey)) * span;
      const long double height = ex * (disk.centre.y - a.y) - ey * (disk.centre.x - a.x);
      depth = std::min(depth, (height - slack) / (std::sqrt(ex * ex + ey * ey) * (1 + 0x1p-58L)));
    }
    // Squares of rounded differences are within 2^-60 of the exact ones.
    const long double radius = depth - margin;
    if (radius > 0) disk.radius_squared = radius * radius * (1 - 0x1p-40L);
    return disk;
  }

  struct Best {
    long double cos = -1;
    std::int32_t index = 0;
    bool found = false;
  };

  // One candidate as the literal scan sees it.
  void offer(std::int32_t j, const ExtPoint& current, bool up, Best& best) {
    if (stood_on[j]) return;
    const ExtPoint& p = st.points[j];
    if (same_point(p, current)) {
      stood_on[j] = 1;
      return;
    }
    if (up ? p.y < current.y : p.y > current.y) return;
    const long double cosine = up ? up_cosine(current, p) : down_cosine(current, p);
    if (!best.found || cosine > best.cos || (cosine == best.cos && j > best.index)) best = {cosine, j, true};
  }

  void examine(std::size_t s, const ExtPoint& current, bool up, Best& best) {
    for (std::int32_t k = sector_start[s]; k < sector_start[s + 1]; ++k) offer(kept[static_cast<std::size_t>(k)], current, up, best);
  }

  // The step over the sectors near `current`, or false where it cannot be shown to be the literal one.
  bool local_step(const ExtPoint& current, bool up, Best& best) {
    const std::size_t m = corner_index.size();
    const std::size_t own = sector_of(current);
    if (deep(current, own)) return false;
    std::size_t first = previous(own), last = next(own), width = 3;
    if (width >= m) {
      first = 0, last = m - 1, width = m;
    }
    for (std::size_t s = first, k = 0; k < width; ++k, s = next(s)) examine(s, current, up, best);
    for (;;) {
      const bool whole = width >= m;
      if (!best.found) {
        if (whole) return false;  // every point then, deep ones too
        first = previous(first), examine(first, current, up, best), ++width;
        if (width < m) last = next(last), examine(last, current, up, best), ++width;
        continue;
      }
      const ExtPoint& w = st.points[best.index];
      const long double ax = w.x - current.x, ay = w.y - current.y;
      const long double cross_slack = 0x1p-58L * (std::fabs(ax) + std::fabs(ay)) * span;
      const long double length = std::sqrt(ax * ax + ay * ay);
      const long double phi = std::fabs(best.cos) <= 1 - 0x1p-20L ? 0x1p-48L : 0x1p-28L;
      const long double far_left = span * phi * (1 + 0x1p-40L) * length * (1 + 0x1p-58L) + cross_slack;
      auto left = [&](const ExtPoint& v) { return ax * (v.y - current.y) - ay * (v.x - current.x); };
      long double right_most = 0;
      for (std::size_t s = next(first), k = 0; k < (whole ? m : width); ++k, s = next(s)) right_most = std::max(right_most, -left(corner(s)));
      const long double sigma = (right_most + cross_slack) / (length * (1 - 0x1p-58L));
      if (!(deep_depth > sigma + span * phi * (1 + 0x1p-40L))) return false;
      if (whole) return true;
      if (!(left(inner) > far_left)) return false;
      if (!(left(corner(next(last))) > far_left)) {
        last = next(last), examine(last, current, up, best), ++width;
        continue;
      }
      if (!(left(corner(first)) > far_left)) {
        first = previous(first), examine(first, current, up, best), ++width;
        continue;
      }
      return true;
    }
  }

  void literal_step(const ExtPoint& current, bool up, Best& best) {
    for (std::int32_t j = 1; j <= st.point_count; ++j) offer(j, current, up, best);
  }

  void walk(ExtPoint& current, const ExtPoint& target, bool up) {
    std::fill(stood_on.begin(), stood_on.end(), 0);
    long double prev_cos = -1;
    bool first_step = true;
    while (!same_point(current, target)) {
      Best best;
      if (!local_step(current, up, best)) {
        best = Best{};
        literal_step(current, up, best);
      }
      if (!best.found) throw run_time_error(206, "Floating point underflow.");
      if (first_step || best.cos != prev_cos) {
        st.hull.push_back(best.index);
        ++st.hull_count;
      } else {
        st.hull[st.hull_count] = best.index;
      }
      first_step = false;
      prev_cos = best.cos;
      current = st.points[best.index];
    }
  }
};

}  // namespace

bool wrap_hull_fast(WrapState& st) {
  FastWrap fast(st);
  try {
    if (!fast.safe_range() || !fast.build_hull() || !fast.place_inner_point()) return false;
    fast.group_points();
  } catch (const Undecidable&) {
    return false;
  }
  fast.stood_on.assign(static_cast<std::size_t>(st.point_count) + 1, 0);
  st.hull.assign(2, 0);
  st.hull[1] = st.lowest_index;
  st.hull_count = 1;
  ExtPoint current = st.lowest;
  try {
    fast.walk(current, st.highest, true);
    fast.walk(current, st.lowest, false);
  } catch (const Undecidable&) {
    return false;
  }
  // Within the safe range the literal walk raises no flag the run looks at;
  // neither may the proofs above.
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}
