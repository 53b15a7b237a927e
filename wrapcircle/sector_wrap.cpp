// The gift wrap without its cost of points times hull vertices: the same steps
// as walk_chain takes, each one looking only at the points that can win it.
//
// Invariant of every step (up chain; the down chain is the same picture turned
// by 180 degrees, which leaves every cross product and every rounding alone):
// the step takes the lexicographically greatest (rounded cosine, file position)
// among its candidates, which is exactly what the literal ">=" scan in file
// order takes. The sector step computes that maximum over a subset and proves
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
// point as the literal walk does; where the coordinates reach the ends of the
// 80-bit range, the whole wrap is the literal one.
#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "threads.h"
#include "wrapcircle.h"

namespace wrapcircle {

namespace {

struct Undecidable {};  // the sector search did not settle

// The bounds of the proof above. u = 2^-64 is the relative error of one
// rounding; every coordinate is below span / 4 in size, so every difference of
// two is below span / 2.

// Every non-zero coordinate within [2^-4000, 2^4001): each is a multiple of
// 2^-4063, so every non-zero difference, product of two and error term below is
// at least 2^-8126 and below 2^8010 in size, far inside the 80-bit range.
constexpr long double smallest_coordinate = 0x1p-4000L, coordinate_limit = 0x1p4001L;

// orientation's filter: each product takes three roundings (two differences
// and itself) and the difference of the two one more, so the rounded
// determinant is within about 4u (|t1| + |t2|) of the exact one.
constexpr long double orientation_error = 0x1p-61L;

// A height ex (v.y - a.y) - ey (v.x - a.x) over a rounded edge (ex, ey) takes
// four roundings counting the edge's own, so it is within 4u (|ex| + |ey|)
// span / 2 = 2^-63 (|ex| + |ey|) span of the exact one (cross_slack); a
// length sqrt(ex^2 + ey^2) and a product or quotient after it take about 5u.
// 2^-58 = 64u bounds both with room, as that slack or as a factor 1 +- 2^-58.
constexpr long double few_roundings = 0x1p-58L;
constexpr long double round_up = 1 + few_roundings, round_down = 1 - few_roundings;

// phi: 2^-28 anywhere (2 sin^2(2^-29) is about 2^-57 > 2^-60); 2^-48 where
// |cos w| <= 1 - 2^-20, since sin^2 = (1 - |cos|)(1 + |cos|) >= 2^-20 there
// and 2 * 2^-10 * sin(2^-49) is about 2^-58 > 2^-60.
constexpr long double steep_cos = 1 - 0x1p-20L;
constexpr long double narrow_phi = 0x1p-48L, wide_phi = 0x1p-28L;

// L phi, how far left of c -> w a point within phi of w's direction can lie,
// taken 2^-40 wider: span * phi is exact (phi is a power of two), so this is
// a margin only, beyond what the proof needs.
constexpr long double reach_margin = 1 + 0x1p-40L;

// D = 2^-22 L, 64 times L phi at the widest phi: the step holds while
// sigma + L phi stays below D, so sigma may reach almost D; a smaller D would
// make more points deep but let fewer steps hold.
constexpr long double deep_share = 0x1p-22L;

// D / depth(O), taken past the roundings (u each) of the quotient and the
// product that follows, so the ratio is never below the exact one.
constexpr long double ratio_up = 1 + 0x1p-50L;

// The slack of a rounded height over the edge (ex, ey): see few_roundings.
long double cross_slack(long double ex, long double ey, long double span) {
  return few_roundings * (std::fabs(ex) + std::fabs(ey)) * span;
}

// Exact sums and products of 80-bit values as expansions (components of
// increasing size that do not overlap): with round-to-nearest every sum is
// its rounded value plus an error that is itself an 80-bit value, and every
// product likewise, splitting each factor into two 32-bit halves. Nothing
// underflows or overflows within `safe_range`, so this holds for every pair
// of coordinates, however far apart their exponents.
void two_sum(long double a, long double b, long double& sum, long double& error) {
  sum = a + b;
  const long double b_part = sum - a;
  const long double a_part = sum - b_part;
  error = (a - a_part) + (b - b_part);
}

void split(long double a, long double& high, long double& low) {
  constexpr long double splitter = 4294967297.0L;  // 2^32 + 1: halves of 32 bits each
  const long double scaled = a * splitter;
  high = scaled - (scaled - a);
  low = a - high;
}

void two_product(long double a, long double b, long double& product, long double& error) {
  product = a * b;
  long double a_high, a_low, b_high, b_low;
  split(a, a_high, a_low);
  split(b, b_high, b_low);
  error = a_low * b_low - (((product - a_high * b_high) - a_low * b_high) - a_high * b_low);
}

// An expansion of at most `capacity` components, on the stack: the sign test
// below adds sixteen values to one.
struct Expansion {
  static constexpr std::size_t capacity = 16;
  std::array<long double, capacity> component{};
  std::size_t size = 0;

  // Adds one value, keeping it an expansion of the exact sum.
  void grow(long double value) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i) {
      long double error;
      two_sum(value, component[i], value, error);
      if (error != 0) component[kept++] = error;
    }
    size = kept;
    if (value != 0) component[size++] = value;
  }
};

// The sign of (a1 + a0)(b1 + b0) - (c1 + c0)(d1 + d0), every term exact.
int sign_of_difference(const long double (&a)[2], const long double (&b)[2], const long double (&c)[2],
                       const long double (&d)[2]) {
  Expansion sum;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      long double product, error;
      two_product(a[i], b[j], product, error);
      sum.grow(product), sum.grow(error);
      two_product(-c[i], d[j], product, error);
      sum.grow(product), sum.grow(error);
    }
  }
  // The largest component decides the sign.
  return sum.size == 0 ? 0 : (sum.component[sum.size - 1] > 0 ? 1 : -1);
}

// The sign of cross(b - a, c - a) from exact expansions.
int exact_orientation(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  if (same_point(c, a) || same_point(c, b)) return 0;
  long double bx[2], cy[2], by[2], cx[2];
  two_sum(b.x, -a.x, bx[1], bx[0]);
  two_sum(c.y, -a.y, cy[1], cy[0]);
  two_sum(b.y, -a.y, by[1], by[0]);
  two_sum(c.x, -a.x, cx[1], cx[0]);
  if (bx[0] == 0 && cy[0] == 0 && by[0] == 0 && cx[0] == 0) {
    // Differences without rounding (the usual case): two exact products.
    Expansion sum;
    long double product, error;
    two_product(bx[1], cy[1], product, error);
    sum.grow(product), sum.grow(error);
    two_product(-by[1], cx[1], product, error);
    sum.grow(product), sum.grow(error);
    return sum.size == 0 ? 0 : (sum.component[sum.size - 1] > 0 ? 1 : -1);
  }
  return sign_of_difference(bx, cy, by, cx);
}

// The sign of cross(b - a, c - a) where a filter with a proven bound settles
// it, else 0. Where c equals a or b both products round alike, so the filter
// never settles that case. Inline: the chains and the sector search run it for
// every point.
inline int filtered_orientation(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  const long double t1 = (b.x - a.x) * (c.y - a.y);
  const long double t2 = (b.y - a.y) * (c.x - a.x);
  const long double det = t1 - t2;
  const long double bound = orientation_error * (std::fabs(t1) + std::fabs(t2));
  return det > bound ? 1 : (-det > bound ? -1 : 0);  // 0: not settled
}

// The sign of cross(b - a, c - a), exactly: the filter, then exact expansions.
inline int orientation(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  const int sign = filtered_orientation(a, b, c);
  return sign != 0 ? sign : exact_orientation(a, b, c);
}

// A convex polygon Q of input points as half-planes in doubles: a point whose
// computed heights over every edge exceed `threshold` lies deeper than D in Q,
// so deeper than D in the hull (Q lies inside it), and is neither a corner nor
// a possible winner of any step. With every coordinate below span / 4 in size:
// each normal is within 2^-50 of the edge's exact unit normal (the quotients
// are taken in 80 bits, then rounded once to double), so it moves a height by
// at most 2^-50 span; the doubles of the coordinates, the products, the sums
// and the offset move it by less than 2^-48 span; and with span within
// [2^-900, 2^1000] no double overflows or underflows. So a computed height
// above D + 2^-40 span is an exact height above D.
constexpr int polygon_edges = 16;
constexpr long double polygon_error = 0x1p-40L;  // above 2^-50 + 2^-48, with room
constexpr long double polygon_smallest_span = 0x1p-900L, polygon_largest_span = 0x1p1000L;

// What one pass over the points in file order finds: L, where every non-zero
// coordinate lies within [smallest_coordinate, coordinate_limit) (0 where one
// does not, or every coordinate is 0); the range of x in doubles, for the
// sort; and the points extreme in sixteen directions (eight axes, both ways),
// the corners of Q.
struct Survey {
  long double span = 0;
  double left = INFINITY, right = -INFINITY;
  std::array<std::int32_t, polygon_edges> extreme{};
};

constexpr int axes = polygon_edges / 2;

// One pass over points [from, to) of the file, before the parts are joined.
struct SurveyPart {
  long double largest = 0;
  bool inside = true;
  double left = INFINITY, right = -INFINITY;
  std::array<double, axes> most, least;
  std::array<std::int32_t, axes> most_at, least_at;
};

SurveyPart survey_range(const WrapState& st, const std::array<double, axes>& dx, const std::array<double, axes>& dy,
                        std::int64_t from, std::int64_t to) {
  SurveyPart part;
  part.most.fill(-INFINITY), part.least.fill(INFINITY), part.most_at.fill(1), part.least_at.fill(1);
  for (std::int64_t j = from; j < to; ++j) {
    const auto i = static_cast<std::int32_t>(j);
    const ExtPoint p = st.points[static_cast<std::size_t>(i)];
    for (const long double v : {p.x, p.y}) {
      const long double size = std::fabs(v);
      part.inside &= size == 0 || (size >= smallest_coordinate && size < coordinate_limit);
      part.largest = std::max(part.largest, size);
    }
    const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
    part.left = std::min(part.left, x), part.right = std::max(part.right, x);
    for (int k = 0; k < axes; ++k) {
      const double along = dx[k] * x + dy[k] * y;
      if (along > part.most[k]) part.most[k] = along, part.most_at[k] = i;
      if (along < part.least[k]) part.least[k] = along, part.least_at[k] = i;
    }
  }
  return part;
}

// The parts joined in file order, a later one winning only where it reaches
// strictly farther: the extremes of one pass.
Survey survey_points(const WrapState& st) {
  std::array<double, axes> dx, dy;
  for (int k = 0; k < axes; ++k) {
    dx[k] = std::cos(2 * std::numbers::pi * k / polygon_edges),
    dy[k] = std::sin(2 * std::numbers::pi * k / polygon_edges);
  }
  const unsigned parts = threads_for(st, static_cast<std::size_t>(st.point_count));
  std::vector<SurveyPart> found(parts);
  common::for_each_range(
      parts, 1, std::int64_t{st.point_count} + 1,
      [&](unsigned index, std::int64_t from, std::int64_t to) { found[index] = survey_range(st, dx, dy, from, to); });
  SurveyPart all = found[0];
  for (unsigned index = 1; index < parts; ++index) {
    const SurveyPart& part = found[index];
    all.largest = std::max(all.largest, part.largest);
    all.inside &= part.inside;
    all.left = std::min(all.left, part.left), all.right = std::max(all.right, part.right);
    for (int k = 0; k < axes; ++k) {
      if (part.most[k] > all.most[k]) all.most[k] = part.most[k], all.most_at[k] = part.most_at[k];
      if (part.least[k] < all.least[k]) all.least[k] = part.least[k], all.least_at[k] = part.least_at[k];
    }
  }
  Survey survey;
  survey.left = all.left, survey.right = all.right;
  for (int k = 0; k < axes; ++k) survey.extreme[k] = all.most_at[k], survey.extreme[k + axes] = all.least_at[k];
  // Two points differ by at most 2 largest in x and in y.
  survey.span = all.largest == 0 || !all.inside ? 0 : 4 * all.largest;
  return survey;
}

// Points in the order of x, then y, then file position, each beside its
// position in the file: the hull, the sectors and the walk read them in the
// order they work in, not scattered over the file's order. Entries from
// `sorted_count` on, where there are any, hold the other points in file order.
struct SortedPoints {
  PointTable points;                   // from 0
  std::vector<std::int32_t> position;  // in the file
  std::size_t sorted_count = 0;
};

// Buckets of x in doubles over [left, right]: rounding to double, the
// subtraction and the product never reverse an order, so the bucket grows
// with the exact x. A NaN (a coordinate beyond doubles) goes to bucket 0.
struct XBuckets {
  std::size_t count;
  double left, scale, last;

  XBuckets(std::size_t buckets, double low, double high)
      : count(buckets), left(low), scale(0), last(static_cast<double>(buckets - 1)) {
    const double width = high - low;
    if (width > 0 && width < INFINITY) scale = static_cast<double>(buckets) / width;
  }
  std::size_t of(const ExtPoint& p) const {
    const double share = (static_cast<double>(p.x) - left) * scale;
    return share >= last ? count - 1 : (share > 0 ? static_cast<std::size_t>(share) : 0);
  }
};

bool before(const ExtPoint& a, const ExtPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

constexpr std::size_t few_entries = 24;  // sorted by insertion

// Entries [first, end) of the table sorted by the exact x and y, equal points
// kept in the order they stand in.
void sort_entries(SortedPoints& sorted, std::size_t first, std::size_t end) {
  if (end - first <= few_entries) {
    for (std::size_t k = first + 1; k < end; ++k) {
      const ExtPoint p = sorted.points[k];
      const std::int32_t j = sorted.position[k];
      std::size_t i = k;
      for (; i > first && before(p, sorted.points[i - 1]); --i)
        sorted.points.set(i, sorted.points[i - 1]), sorted.position[i] = sorted.position[i - 1];
      sorted.points.set(i, p), sorted.position[i] = j;
    }
    return;
  }
  // Sorted by their offsets from `first`, the entries then moved round their
  // cycles in place: any number of them takes 8 bytes an entry.
  std::vector<std::uint32_t> order(end - first);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t c) {
    const ExtPoint p = sorted.points[first + a], q = sorted.points[first + c];
    return before(p, q) || (!before(q, p) && a < c);
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    const ExtPoint p = sorted.points[first + i];
    const std::int32_t j = sorted.position[first + i];
    std::size_t at = i;
    for (;;) {  // entry `at` takes the one from order[at], which is then done
      const std::size_t from = order[at];
      order[at] = static_cast<std::uint32_t>(at);
      if (from == i) {
        sorted.points.set(first + at, p), sorted.position[first + at] = j;
        break;
      }
      sorted.points.set(first + at, sorted.points[first + from]);
      sorted.position[first + at] = sorted.position[first + from];
      at = from;
    }
  }
}

// Entries [first, end) of the table, one coarse bucket, sorted: into buckets
// of their own range of x (through `moved`, the caller's room for them), then
// each of those by the exact x and y.
void sort_bucket(SortedPoints& sorted, std::size_t first, std::size_t end, PointTable& moved,
                 std::vector<std::int32_t>& moved_position, std::vector<std::int32_t>& fine_start) {
  constexpr std::size_t most_fine = 65536;  // a bucket beyond this (a skewed x) is sorted whole
  const std::size_t size = end - first;
  if (size <= few_entries || size > most_fine) {
    sort_entries(sorted, first, end);
    return;
  }
  double low = INFINITY, high = -INFINITY;
  for (std::size_t k = first; k < end; ++k) {
    const double x = static_cast<double>(sorted.points[k].x);
    low = std::min(low, x), high = std::max(high, x);
  }
  const XBuckets fine(size / 2, low, high);
  fine_start.assign(fine.count + 1, 0);
  for (std::size_t k = first; k < end; ++k) ++fine_start[fine.of(sorted.points[k]) + 1];
  std::int32_t base = 0;
  for (std::size_t b = 1; b < fine_start.size(); ++b) base += std::exchange(fine_start[b], base);
  moved.resize(size), moved_position.resize(size);
  for (std::size_t k = first; k < end; ++k) {  // fine_start[b + 1]: bucket b's cursor, then its end
    const ExtPoint p = sorted.points[k];
    const auto i = static_cast<std::size_t>(fine_start[fine.of(p) + 1]++);
    moved.set(i, p), moved_position[i] = sorted.position[k];
  }
  for (std::size_t i = 0; i < size; ++i)
    sorted.points.set(first + i, moved[i]), sorted.position[first + i] = moved_position[i];
  for (std::size_t f = 0; f < fine.count; ++f)
    sort_entries(sorted, first + static_cast<std::size_t>(fine_start[f]),
                 first + static_cast<std::size_t>(fine_start[f + 1]));
}

// The points at `chosen` (in file order) sorted into a new table with room
// for `room` entries: into a few thousand buckets of x, each small enough to
// stay in the cache, then each bucket into buckets of its own range of x,
// then each of those by the exact x and y. Every pass keeps the order the
// points came in, so equal points stand in file order. On `parts` threads,
// each takes a range of `chosen` and a bucket gets its entries part after
// part, each part's in its order, which is the order of one pass; the
// buckets are then sorted each on one thread.
SortedPoints sorted_by_place(const PointTable& points, std::vector<std::int32_t> chosen, double left, double right,
                             std::size_t room, unsigned parts) {
  const std::size_t n = chosen.size();
  const XBuckets coarse(std::clamp<std::size_t>(n / 64, 1, 4096), left, right);
  const auto size = static_cast<std::int64_t>(n);
  // cursor[part][b]: where that part's next point of bucket b goes.
  std::vector<std::vector<std::int32_t>> cursor(parts, std::vector<std::int32_t>(coarse.count, 0));
  common::for_each_range(parts, 0, size, [&](unsigned index, std::int64_t from, std::int64_t to) {
    for (std::int64_t k = from; k < to; ++k) ++cursor[index][coarse.of(points[chosen[static_cast<std::size_t>(k)]])];
  });
  std::vector<std::int32_t> start(coarse.count + 1, 0);
  std::int32_t base = 0;
  for (std::size_t b = 0; b < coarse.count; ++b) {
    start[b] = base;
    for (std::vector<std::int32_t>& own : cursor) base += std::exchange(own[b], base);
  }
  start[coarse.count] = base;
  SortedPoints sorted;
  sorted.points.reserve(room), sorted.position.reserve(room);
  sorted.points.resize(n), sorted.position.resize(n), sorted.sorted_count = n;
  common::for_each_range(parts, 0, size, [&](unsigned index, std::int64_t from, std::int64_t to) {
    std::vector<std::int32_t>& own = cursor[index];
    for (std::int64_t k = from; k < to; ++k) {
      const std::int32_t j = chosen[static_cast<std::size_t>(k)];
      const ExtPoint p = points[static_cast<std::size_t>(j)];
      const auto at = static_cast<std::size_t>(own[coarse.of(p)]++);
      sorted.points.set(at, p), sorted.position[at] = j;
    }
  });
  chosen = {};
  cursor = {};
  // A part takes the buckets that begin in its range of entries, so that the
  // parts get about as many entries each however x is spread.
  common::for_each_range(parts, 0, size, [&](unsigned, std::int64_t from, std::int64_t to) {
    PointTable moved;
    std::vector<std::int32_t> moved_position, fine_start;
    auto b = static_cast<std::size_t>(std::lower_bound(start.begin(), start.end() - 1, from) - start.begin());
    for (; b < coarse.count && start[b] < to; ++b)
      sort_bucket(sorted, static_cast<std::size_t>(start[b]), static_cast<std::size_t>(start[b + 1]), moved,
                  moved_position, fine_start);
  });
  return sorted;
}

// A chain of hull_of with its two top points held apart from the table: a
// pop reloads one. It keeps the turns of sign `turn`, a template argument so
// that each chain's add is inlined into the pass over the points.
template <int turn>
struct Chain {
  const PointTable& points;
  std::vector<std::int32_t> entries;
  ExtPoint top{0, 0}, below{0, 0};

  void add(std::int32_t k, const ExtPoint& p) {
    while (entries.size() >= 2 && turn * orientation(below, top, p) <= 0) {
      entries.pop_back();
      top = below;
      if (entries.size() >= 2) below = points[static_cast<std::size_t>(entries[entries.size() - 2])];
    }
    if (entries.empty() || !same_point(top, p)) {
      entries.push_back(k);
      below = top, top = p;
    }
  }

  // The entries of a later part's chain, added in order. Once two of them in
  // a row stand on top, the rest turns strictly as in that chain and pops
  // nothing: they are taken as they stand.
  void add_chain(const std::vector<std::int32_t>& later) {
    for (std::size_t i = 0; i < later.size(); ++i) {
      add(later[i], points[static_cast<std::size_t>(later[i])]);
      if (i > 0 && entries.size() >= 2 && entries.back() == later[i] && entries[entries.size() - 2] == later[i - 1]) {
        entries.insert(entries.end(), later.begin() + static_cast<std::ptrdiff_t>(i) + 1, later.end());
        top = points[static_cast<std::size_t>(entries.back())];
        below = points[static_cast<std::size_t>(entries[entries.size() - 2])];
        return;
      }
    }
  }
};

// Both chains of hull_of over entries [from, to) of a sorted table, whose
// first and last points are `first` and `last`.
void add_to_chains(const PointTable& points, std::size_t from, std::size_t to, const ExtPoint& first,
                   const ExtPoint& last, Chain<1>& lower, Chain<-1>& upper) {
  for (std::size_t k = from; k < to; ++k) {
    const ExtPoint p = points[k];
    const int side = filtered_orientation(first, last, p);
    if (side <= 0) lower.add(static_cast<std::int32_t>(k), p);
    if (side >= 0) upper.add(static_cast<std::int32_t>(k), p);
  }
}

// The exact hull, counter-clockwise and without points in line, of the
// first `count` entries of a table, sorted by x and y: the entries of its corners.
std::vector<std::int32_t> hull_of(const PointTable& points, std::size_t count, unsigned parts) {
  if (count == 0) return {};
  // Both chains from left to right in one pass over the points: the lower
  // one keeps only left turns, the upper one only right turns, each without
  // repeating a point, so both run from the first point to the last. A point
  // strictly above the line from the first point to the last is no corner of
  // the lower chain, nor one strictly below it of the upper chain, so each
  // chain takes only the points on its side and those the filter of the
  // orientation does not settle (a point too many changes no chain).
  Chain<1> lower{points, {}};
  Chain<-1> upper{points, {}};
  const ExtPoint first = points[0], last = points[count - 1];
  if (parts <= 1) {
    add_to_chains(points, 0, count, first, last, lower, upper);
  } else {
    // Every corner of a chain is one of the chain of the part that holds it,
    // and the chain over those corners of the parts, in order, is the chain
    // over all points: the same corners (a repeated point may stand by
    // another of its entries, which names the same values).
    std::vector<Chain<1>> lowers(parts, lower);
    std::vector<Chain<-1>> uppers(parts, upper);
    common::for_each_range(parts, 0, static_cast<std::int64_t>(count),
                           [&](unsigned index, std::int64_t from, std::int64_t to) {
                             add_to_chains(points, static_cast<std::size_t>(from), static_cast<std::size_t>(to), first,
                                           last, lowers[index], uppers[index]);
                           });
    for (unsigned index = 0; index < parts; ++index) {
      lower.add_chain(lowers[index].entries);
      upper.add_chain(uppers[index].entries);
      lowers[index].entries = {}, uppers[index].entries = {};
    }
  }
  if (lower.entries.size() < 2) return {};  // one point, or none
  std::vector<std::int32_t> hull = std::move(lower.entries);
  hull.insert(hull.end(), upper.entries.rbegin() + 1, upper.entries.rend() - 1);
  hull.shrink_to_fit();
  return hull;
}

struct InnerPolygon {
  std::array<double, polygon_edges> nx{}, ny{}, offset{};
  double threshold = INFINITY;  // nothing is inside until the polygon is built

  bool holds(const ExtPoint& p) const {
    const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
    double lowest = INFINITY;
    for (int k = 0; k < polygon_edges; ++k) lowest = std::min(lowest, nx[k] * x + ny[k] * y - offset[k]);
    return lowest > threshold;
  }
};

// Q: the hull of the survey's extreme points (any points will do, the
// extremes make Q large), and its edges as half-planes; an empty one (holding
// nothing) where span leaves the range of doubles above.
InnerPolygon inner_polygon(const WrapState& st, const Survey& survey, long double deep_depth) {
  InnerPolygon polygon;
  const long double span = survey.span;
  if (!(span >= polygon_smallest_span && span <= polygon_largest_span)) return polygon;
  std::vector<std::int32_t> chosen(survey.extreme.begin(), survey.extreme.end());
  std::sort(chosen.begin(), chosen.end());  // in file order, as sorted_by_place takes them
  const SortedPoints corners = sorted_by_place(st.points, chosen, survey.left, survey.right, chosen.size(), 1);
  const std::vector<std::int32_t> q = hull_of(corners.points, corners.sorted_count, 1);
  if (q.size() < 3) return polygon;
  for (int k = 0; k < polygon_edges; ++k) {
    // Q has at most sixteen edges; the spare rows repeat the first one.
    const std::size_t e = static_cast<std::size_t>(k) < q.size() ? static_cast<std::size_t>(k) : 0;
    const ExtPoint u = corners.points[static_cast<std::size_t>(q[e])];
    const ExtPoint v = corners.points[static_cast<std::size_t>(q[e + 1 == q.size() ? 0 : e + 1])];
    const long double ex = v.x - u.x, ey = v.y - u.y, length = std::sqrt(ex * ex + ey * ey);
    const double nx = static_cast<double>(-ey / length), ny = static_cast<double>(ex / length);
    polygon.nx[k] = nx, polygon.ny[k] = ny;
    polygon.offset[k] = static_cast<double>(nx * u.x + ny * u.y);
  }
  polygon.threshold = static_cast<double>(deep_depth + span * polygon_error);
  return polygon;
}

// The points that Q does not hold, in file order.
std::vector<std::int32_t> points_outside(const WrapState& st, const InnerPolygon& polygon) {
  return positions_where(threads_for(st, static_cast<std::size_t>(st.point_count)), 1, std::int64_t{st.point_count} + 1,
                         [&](std::int64_t i) { return !polygon.holds(st.points[static_cast<std::size_t>(i)]); });
}

constexpr std::size_t unknown_sector = SIZE_MAX;

// The sectors: the exact hull V around the inner point O, each sector
// [O V_i, O V_i+1) holding the triangle (O, V_i, V_i+1).
struct Sectors {
  const PointTable& points;
  std::size_t sorted_count;                  // the points sorted by x and y, that the sectors group
  long double span;                          // L
  long double deep_depth;                    // D
  std::vector<std::int32_t> corner_index;    // V: counter-clockwise, no three in line
  ExtPoint inner{0, 0};                      // O
  long double deep_ratio = 0;                // deep beyond this share of O's height over the edge
  std::vector<double> corner_angles{};       // around O, increasing from corner 0: a first guess only
  std::vector<std::int32_t> bucket_first{};  // of each m-th of a turn, its first corner

  std::size_t size() const { return corner_index.size(); }
  ExtPoint corner(std::size_t i) const { return points[corner_index[i]]; }
  std::size_t next(std::size_t i) const { return i + 1 == corner_index.size() ? 0 : i + 1; }
  std::size_t previous(std::size_t i) const { return i == 0 ? corner_index.size() - 1 : i - 1; }

  // O, the corners' angles around it and the depth each sector's points need to be deep.
  // The passes over the corners go in ranges on `parts` threads: a least
  // depth and each corner's angle do not depend on the order they come in.
  bool place_inner_point(unsigned parts) {
    const std::size_t m = corner_index.size();
    long double sx = 0, sy = 0;
    for (std::size_t i = 0; i < m; ++i) sx += corner(i).x, sy += corner(i).y;
    inner = {sx / m, sy / m};
    // A lower bound of O's distance to every edge line: its depth in the hull.
    std::vector<long double> depths(parts, INFINITY);
    common::for_each_range(parts, 0, static_cast<std::int64_t>(m),
                           [&](unsigned index, std::int64_t from, std::int64_t to) {
                             long double least = INFINITY;
                             for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
                               const ExtPoint &a = corner(i), &b = corner(next(i));
                               const long double ex = b.x - a.x, ey = b.y - a.y;
                               const long double slack = cross_slack(ex, ey, span);
                               const long double height = ex * (inner.y - a.y) - ey * (inner.x - a.x);
                               least = std::min(least, (height - slack) / (std::sqrt(ex * ex + ey * ey) * round_up));
                             }
                             depths[index] = least;
                           });
    long double inner_depth = INFINITY;
    for (const long double depth : depths) inner_depth = std::min(inner_depth, depth);
    if (!(inner_depth > 0)) return false;
    deep_ratio = deep_depth / inner_depth * ratio_up;
    corner_angles.resize(m);
    common::for_each_range(parts, 0, static_cast<std::int64_t>(m), [&](unsigned, std::int64_t from, std::int64_t to) {
      for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i)
        corner_angles[i] = pseudo_angle(corner(i));
    });
    for (std::size_t i = 1; i < m; ++i)
      while (corner_angles[i] < corner_angles[i - 1]) corner_angles[i] += 4;
    // Buckets of equal width over one turn: the first corner of each.
    bucket_first.resize(m);
    for (std::size_t b = 0, i = 0; b < m; ++b) {
      const double start = corner_angles[0] + 4.0 * static_cast<double>(b) / static_cast<double>(m);
      while (i < m && corner_angles[i] <= start) ++i;
      bucket_first[b] = static_cast<std::int32_t>(i);
    }
    return true;
  }

  // A number in [0, 4) that grows with the angle of p - O: a guess for the
  // sector search, which the exact predicate settles.
  double pseudo_angle(const ExtPoint& p) const {
    const double dx = static_cast<double>(p.x - inner.x), dy = static_cast<double>(p.y - inner.y);
    const double share = dy / (std::fabs(dx) + std::fabs(dy));
    return dx < 0 ? 2 - share : (dy < 0 ? 4 + share : share);
  }

  // The sector that holds p, found by angle and settled by the exact
  // predicate; O itself goes to sector 0.
  std::size_t sector_of(const ExtPoint& p) const {
    if (same_point(p, inner)) return 0;
    const std::size_t m = corner_index.size();
    double angle = pseudo_angle(p);
    if (!(angle >= corner_angles[0])) angle += 4;  // a NaN too: any guess will do
    const double share = (angle - corner_angles[0]) / 4 * static_cast<double>(m);
    std::size_t i = share >= 0 && share < static_cast<double>(m)
                        ? static_cast<std::size_t>(bucket_first[static_cast<std::size_t>(share)])
                        : 0;
    while (i < m && corner_angles[i] <= angle) ++i;
    i = i == 0 ? m - 1 : i - 1;
    for (std::size_t tries = 0; tries <= m; ++tries) {
      if (orientation(inner, corner(i), p) < 0) i = previous(i);
      else if (orientation(inner, corner(next(i)), p) >= 0) i = next(i);
      else return i;
    }
    throw Undecidable{};
  }

  // Whether sector i holds p: on or past O V_i, before O V_i+1.
  bool in_sector(std::size_t i, const ExtPoint& p) const {
    return orientation(inner, corner(i), p) >= 0 && orientation(inner, corner(next(i)), p) < 0;
  }

  // sector_of, trying the guesses first (those outside the corners are passed over).
  std::size_t sector_near(const ExtPoint& p, std::initializer_list<std::size_t> guesses) const {
    if (same_point(p, inner)) return 0;
    for (const std::size_t i : guesses)
      if (i < corner_index.size() && in_sector(i, p)) return i;
    return sector_of(p);
  }

  // Deeper than D: past deep_ratio of O's height over the sector's edge, both
  // heights taken with their rounding against the point.
  struct DeepTest {
    std::size_t sector = unknown_sector;
    ExtPoint a{0, 0};
    long double ex = 0, ey = 0, slack = 0, threshold = 0;

    bool holds(const ExtPoint& p) const { return ex * (p.y - a.y) - ey * (p.x - a.x) - slack > threshold; }
  };
  DeepTest deep_test(std::size_t sector) const {
    DeepTest test;
    const ExtPoint b = corner(next(sector));
    test.sector = sector, test.a = corner(sector);
    test.ex = b.x - test.a.x, test.ey = b.y - test.a.y;
    test.slack = cross_slack(test.ex, test.ey, span);
    const long double height = test.ex * (inner.y - test.a.y) - test.ey * (inner.x - test.a.x);
    test.threshold = deep_ratio * (height + test.slack) * round_up + test.slack;
    return test;
  }
  bool deep(const ExtPoint& p, std::size_t sector) const { return deep_test(sector).holds(p); }
};

// The points that are not deep, by sector: sector s holds
// kept[start[s]] to kept[start[s + 1] - 1].
struct SectorPoints {
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> kept;
};

// Calls visit(entry, point, sector) for entries [from, to) of the sorted
// table, in its order. Corner V_i lies in sector i (on O V_i, before O
// V_i+1), and in that order the lower chain's corners come up forwards and
// the upper chain's backwards: two cursors find most corners without a
// search, and a point between two corners of a chain lies most often in the
// sector between them. A point equal to the one before shares its sector.
// The cursors only save searches: every point's sector is the one that holds
// it, wherever the range begins.
template <typename Visit>
void for_each_sector(const Sectors& sectors, std::size_t from, std::size_t to, Visit visit) {
  const std::size_t m = sectors.size();
  // The cursors as a pass from entry 0 leaves them at `from`: past the lower
  // chain's corners before it (their entries grow up to the last point's) and
  // the upper chain's (their entries shrink from there on).
  std::size_t forward = 0, backward = m - 1, sector = 0;
  while (forward < m && static_cast<std::size_t>(sectors.corner_index[forward]) < from &&
         (forward == 0 || sectors.corner_index[forward] > sectors.corner_index[forward - 1]))
    ++forward;
  while (backward > forward && static_cast<std::size_t>(sectors.corner_index[backward]) < from) --backward;
  bool any = false;
  ExtPoint before{0, 0};
  for (std::size_t k = from; k < to; ++k) {
    const ExtPoint p = sectors.points[k];
    if (!(any && same_point(p, before))) {
      if (forward < m && same_point(p, sectors.corner(forward))) {
        sector = forward++;
      } else if (backward < m && same_point(p, sectors.corner(backward))) {
        sector = backward--;               // past corner 0 it wraps to SIZE_MAX and stops
      } else if (p.y < sectors.inner.y) {  // below O most points lie in the lower chain's sectors
        sector = sectors.sector_near(p, {forward - 1, backward, backward + 1});
      } else {
        sector = sectors.sector_near(p, {backward, backward + 1, forward - 1});
      }
    }
    any = true, before = p;
    visit(k, sector);
  }
}

// Each point's sector is found once, in the sorted order that the corner
// cursors need, by ranges on `parts` threads; the groups name the points by
// their entries in that table, in its order.
SectorPoints group_points(const Sectors& sectors, unsigned parts) {
  const std::size_t m = sectors.size(), n = sectors.sorted_count;
  constexpr std::int32_t deep_point = -1;
  SectorPoints groups;
  std::vector<std::int32_t> sector_at(n);
  common::for_each_range(parts, 0, static_cast<std::int64_t>(n), [&](unsigned, std::int64_t from, std::int64_t to) {
    // The points come up along both chains at once: one test at hand for each.
    std::array<Sectors::DeepTest, 2> tests;
    std::size_t older = 0;
    for_each_sector(sectors, static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                    [&](std::size_t k, std::size_t s) {
                      std::size_t t = tests[0].sector == s ? 0 : 1;
                      if (tests[t].sector != s) tests[t = older] = sectors.deep_test(s);
                      older = 1 - t;
                      sector_at[k] = tests[t].holds(sectors.points[k]) ? deep_point : static_cast<std::int32_t>(s);
                    });
  });
  groups.start.assign(m + 1, 0);
  for (const std::int32_t s : sector_at)
    if (s != deep_point) ++groups.start[static_cast<std::size_t>(s) + 1];
  for (std::size_t s = 0; s < m; ++s) groups.start[s + 1] += groups.start[s];
  groups.kept.resize(static_cast<std::size_t>(groups.start[m]));
  std::vector<std::int32_t> fill(groups.start.begin(), groups.start.end() - 1);
  for (std::size_t k = 0; k < n; ++k)
    if (sector_at[k] != deep_point)
      groups.kept[static_cast<std::size_t>(fill[static_cast<std::size_t>(sector_at[k])]++)] =
          static_cast<std::int32_t>(k);
  return groups;
}

// The best candidate of a step so far.
struct Best {
  long double cos = -1;
  std::int32_t index = 0;  // its position in the file
  bool found = false;
  std::size_t sector = unknown_sector;  // of the winner, when it was kept
  ExtPoint point{0, 0};
  // The line from the current vertex to the point, and how far to its left a
  // candidate must lie to be far enough from its direction to lose (L phi,
  // with the slack of the rounded height), once measured.
  bool measured = false;
  long double ax = 0, ay = 0, length = 0, slack = 0, reach = 0, far_left = 0;

  void measure(const ExtPoint& current, long double span) {
    ax = point.x - current.x, ay = point.y - current.y;
    slack = cross_slack(ax, ay, span);
    length = std::sqrt(ax * ax + ay * ay);
    const long double phi = std::fabs(cos) <= steep_cos ? narrow_phi : wide_phi;
    reach = span * phi * reach_margin;  // L phi
    far_left = reach * length * round_up + slack;
    measured = true;
  }
  // The rounded height of v to the left of the line, times its length.
  long double left(const ExtPoint& current, const ExtPoint& v) const {
    return ax * (v.y - current.y) - ay * (v.x - current.x);
  }
};

// The walk: the chain up, then the chain down, each step over the sectors
// near its vertex where that can be shown to be the literal step.
struct Walk {
  WrapState& st;
  const Sectors& sectors;                     // over the sorted table
  const std::vector<std::int32_t>& position;  // of each entry of the sorted table in the file
  const SectorPoints& groups;
  // Points equal to a vertex the chain stood on, as in walk_chain: by their
  // entries where the sorted table holds every point (the flags then lie in
  // the order the steps read them), else by their positions in the file.
  std::vector<char> stood_on;
  bool marks_by_entry = false;

  // Points below the current row (up) or above it (down) are no candidates;
  // a point equal to the current vertex is on its row.
  static bool off_row(const ExtPoint& p, const ExtPoint& current, bool up) {
    return up ? p.y < current.y : p.y > current.y;
  }

  // Far enough to the left of the best direction so far, a point's rounded
  // cosine is below the best one's: it can neither win nor tie, whichever
  // point it is. A point equal to the current vertex is never that far.
  bool beaten(const ExtPoint& p, const ExtPoint& current, Best& best) const {
    if (!best.found) return false;
    if (!best.measured) best.measure(current, sectors.span);
    return best.left(current, p) > best.far_left;
  }

  // One candidate on the row or beyond it, the point p at position j in the
  // file, as the literal scan sees it.
  void offer(std::int32_t j, std::size_t mark, const ExtPoint& p, std::size_t sector, const ExtPoint& current,
             Best& best, bool up) {
    if (stood_on[mark]) return;
    if (same_point(p, current)) {
      stood_on[mark] = 1;
      return;
    }
    if (best.found) {
      // A copy of the best point has its cosine: it wins the tie when it
      // comes later in the file.
      if (same_point(p, best.point)) {
        if (j > best.index) best.index = j, best.sector = sector;
        return;
      }
    }
    const long double cosine = up ? up_cosine(current, p) : down_cosine(current, p);
    if (!best.found || cosine > best.cos || (cosine == best.cos && j > best.index)) best = {cosine, j, true, sector, p};
  }

  void examine(std::size_t s, const ExtPoint& current, bool up, Best& best) {
    for (std::int32_t k = groups.start[s]; k < groups.start[s + 1]; ++k) {
      const auto entry = static_cast<std::size_t>(groups.kept[static_cast<std::size_t>(k)]);
      const ExtPoint p = sectors.points[entry];
      if (!off_row(p, current, up) && !beaten(p, current, best))
        offer(position[entry], marks_by_entry ? entry : static_cast<std::size_t>(position[entry]), p, s, current, best,
              up);
    }
  }

  // The step over the sectors near `current` (`width` of them, `first` to
  // `last`), or false where it cannot be shown to be the literal one.
  bool local_step(const ExtPoint& current, std::size_t own, bool up, Best& best) {
    const std::size_t m = sectors.size();
    if (own == unknown_sector) own = sectors.sector_of(current);
    if (sectors.deep(current, own)) return false;
    std::size_t first = sectors.previous(own), last = sectors.next(own), width = 3;
    if (width >= m) {
      first = 0, last = m - 1, width = m;
    }
    // Own sector first, then the next: the winner lies there most often, and
    // the candidates far to the left of it cost no cosine.
    examine(own, current, up, best);
    for (std::size_t s = first, k = 0; k < width; ++k, s = sectors.next(s))
      if (s != own) examine(s, current, up, best);
    for (;;) {
      const bool whole = width >= m;
      if (!best.found) {
        if (whole) return false;  // every point then, deep ones too
        first = sectors.previous(first), examine(first, current, up, best), ++width;
        if (width < m) last = sectors.next(last), examine(last, current, up, best), ++width;
        continue;
      }
      if (!best.measured) best.measure(current, sectors.span);
      const long double slack = best.slack, length = best.length, reach = best.reach, far_left = best.far_left;
      auto left = [&](const ExtPoint& v) { return best.left(current, v); };
      long double right_most = 0;
      for (std::size_t s = sectors.next(first), k = 0; k < (whole ? m : width); ++k, s = sectors.next(s))
        right_most = std::max(right_most, -left(sectors.corner(s)));
      const long double sigma = (right_most + slack) / (length * round_down);
      if (!(sectors.deep_depth > sigma + reach)) return false;
      if (whole) return true;
      if (!(left(sectors.inner) > far_left)) return false;
      if (!(left(sectors.corner(sectors.next(last))) > far_left)) {
        last = sectors.next(last), examine(last, current, up, best), ++width;
        continue;
      }
      if (!(left(sectors.corner(first)) > far_left)) {
        first = sectors.previous(first), examine(first, current, up, best), ++width;
        continue;
      }
      return true;
    }
  }

  // Every point; which one wins does not depend on the order they come in.
  void literal_step(const ExtPoint& current, bool up, Best& best) {
    if (marks_by_entry) {  // the sorted table holds them all
      for (std::size_t k = 0; k < sectors.points.size(); ++k) {
        const ExtPoint p = sectors.points[k];
        if (!off_row(p, current, up) && !beaten(p, current, best))
          offer(position[k], k, p, unknown_sector, current, best, up);
      }
      return;
    }
    for (std::int32_t j = 1; j <= st.point_count; ++j) {
      const ExtPoint p = st.points[j];
      if (!off_row(p, current, up) && !beaten(p, current, best))
        offer(j, static_cast<std::size_t>(j), p, unknown_sector, current, best, up);
    }
  }

  // The steps go to `list`'s hull list.
  void chain(ExtPoint& current, const ExtPoint& target, bool up, WrapState& list) {
    std::fill(stood_on.begin(), stood_on.end(), 0);
    ChainSteps steps;
    std::size_t own = unknown_sector;  // current's sector, where the step that reached it knows it
    while (!same_point(current, target)) {
      Best best;
      if (!local_step(current, own, up, best)) {
        best = Best{};
        literal_step(current, up, best);
      }
      if (!best.found) throw run_time_error(206, "Floating point underflow.");
      steps.take(list, best.index, best.cos);
      current = best.point;
      own = best.sector;
    }
  }
};

bool same_bits(const ExtPoint& a, const ExtPoint& b) {
  return std::memcmp(&a.x, &b.x, 10) == 0 && std::memcmp(&a.y, &b.y, 10) == 0;
}

// The down chain starts where the up chain ends, on a point equal to the
// highest, and depends on nothing else of it: it is walked at once from the
// highest point on a second thread. Where the up chain ends on other bits of
// the same point (a zero of the other sign), that walk is dropped and the
// chain walked again from there, as on one thread; its failure counts only
// where it stands.
void walk_both_chains(Walk& walk, ExtPoint& current) {
  WrapState& st = walk.st;
  Walk down{
      st, walk.sectors, walk.position, walk.groups, std::vector<char>(walk.stood_on.size(), 0), walk.marks_by_entry};
  WrapState down_list;  // its steps, from entry 1
  down_list.hull.assign(1, 0);
  std::exception_ptr down_failure;
  common::for_each_range(2, 0, 2, [&](unsigned index, std::int64_t, std::int64_t) {
    if (index == 0) {
      walk.chain(current, st.highest, true, st);
      return;
    }
    try {
      ExtPoint from = st.highest;
      down.chain(from, st.lowest, false, down_list);
    } catch (...) {
      down_failure = std::current_exception();
    }
  });
  if (!same_bits(current, st.highest)) {
    walk.chain(current, st.lowest, false, st);
    return;
  }
  if (down_failure) std::rethrow_exception(down_failure);
  st.hull.insert(st.hull.end(), down_list.hull.begin() + 1, down_list.hull.end());
  st.hull_count += down_list.hull_count;
}

// The file's table put back from the sorted one that held every point; each
// entry goes to its own position, so the parts write apart.
void give_back(WrapState& st, const SortedPoints& sorted) {
  st.points.resize(sorted.points.size() + 1);
  st.points.set(0, {0, 0});  // entry 0 unused, as the reader leaves it
  common::for_each_range(threads_for(st, sorted.points.size()), 0, static_cast<std::int64_t>(sorted.points.size()),
                         [&](unsigned, std::int64_t from, std::int64_t to) {
                           for (auto k = static_cast<std::size_t>(from); k < static_cast<std::size_t>(to); ++k)
                             st.points.set(static_cast<std::size_t>(sorted.position[k]), sorted.points[k]);
                         });
}

}  // namespace

bool wrap_hull_by_sectors(WrapState& st) {
  const Survey survey = survey_points(st);
  const long double span = survey.span;
  if (span == 0) return false;
  const long double deep_depth = span * deep_share;
  const auto n = static_cast<std::size_t>(st.point_count);
  SortedPoints sorted;
  bool holds_all = false;
  {
    std::vector<std::int32_t> rest = points_outside(st, inner_polygon(st, survey, deep_depth));
    // Where most points lie outside Q, the sorted table takes the others too
    // and stands in for the file's table until the wrap ends, so that the two
    // are not held at once.
    const std::size_t outside = rest.size();
    holds_all = outside > n / 2;
    sorted = sorted_by_place(st.points, std::move(rest), survey.left, survey.right, holds_all ? n : outside,
                             threads_for(st, outside));
    if (holds_all && outside < n) {
      // The others, in file order: the positions the sorted entries do not hold.
      std::vector<char> taken(n + 1, 0);
      for (std::size_t k = 0; k < outside; ++k) taken[static_cast<std::size_t>(sorted.position[k])] = 1;
      for (std::size_t j = 1; j <= n; ++j)
        if (!taken[j]) sorted.points.push_back(st.points[j]), sorted.position.push_back(static_cast<std::int32_t>(j));
    }
  }
  if (holds_all) st.points = {};
  bool done = false;
  try {
    Sectors sectors{sorted.points, sorted.sorted_count, span, deep_depth,
                    hull_of(sorted.points, sorted.sorted_count, threads_for(st, sorted.sorted_count))};
    if (sectors.size() >= 3 && sectors.place_inner_point(threads_for(st, sectors.size()))) {
      const SectorPoints groups = group_points(sectors, threads_for(st, sorted.sorted_count));
      Walk walk{st, sectors, sorted.position, groups, {}};
      walk.marks_by_entry = holds_all;
      walk.stood_on.assign(n + 1, 0);
      st.hull.assign(2, 0);
      st.hull.reserve(sectors.size() + 2);  // the list grows past it only where rounding splits an edge
      st.hull[1] = st.lowest_index;
      st.hull_count = 1;
      ExtPoint current = st.lowest;
      if (threads_for(st, sectors.size()) > 1) walk_both_chains(walk, current);
      else walk.chain(current, st.highest, true, st), walk.chain(current, st.lowest, false, st);
      done = true;
    }
  } catch (const Undecidable&) {
  } catch (...) {
    if (holds_all) give_back(st, sorted);
    throw;
  }
  if (holds_all) give_back(st, sorted);
  if (!done) return false;
  // Within the safe range the literal walk raises no flag the run looks at;
  // neither may the proofs above.
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}

}  // namespace wrapcircle
