#include <algorithm>
#include <cfenv>
#include <cmath>
#include <utility>
#include <vector>

#include "self_check.h"
#include "threads.h"
#include "wrapcircle.h"

namespace wrapcircle {

namespace {

struct StepBudgetSpent {};  // the walk took more steps than it was given

long double distance_between(const ExtPoint& c, const ExtPoint& p) {
  const long double dx = p.x - c.x;
  const long double dy = p.y - c.y;
  const long double dx2 = dx * dx;
  const long double dy2 = dy * dy;
  return std::sqrt(dx2 + dy2);
}

// One chain of the walk from `current` to `target`. Each step looks at the
// points on or above (up) or on or below (down) the current row and takes the
// direction of greatest cosine against the chain's fixed axis; ties go to the
// last point in file order.
// A walk given `steps_left` stops with StepBudgetSpent when they run out.
void walk_chain(WrapState& st, ExtPoint& current, const ExtPoint& target, std::int32_t default_index, bool up,
                std::int64_t& steps_left) {
  // Positions equal to a vertex this chain stood on are never taken again: the
  // step depends only on the vertex, so stepping back would loop for ever.
  std::vector<char> stood_on(static_cast<std::size_t>(st.point_count) + 1, 0);
  ChainSteps chain;
  while (!same_point(current, target)) {
    if (steps_left-- == 0) throw StepBudgetSpent{};
    long double best_cos = -1;
    std::int32_t best_index = default_index;
    bool found = false;
    for (std::int32_t j = 1; j <= st.point_count; ++j) {
      const ExtPoint& p = st.points[j];
      if (stood_on[j]) continue;
      if (same_point(p, current)) {
        stood_on[j] = 1;
        continue;
      }
      if (up ? p.y < current.y : p.y > current.y) continue;
      const long double cosine = up ? up_cosine(current, p) : down_cosine(current, p);
      if (cosine >= best_cos) {
        best_cos = cosine;
        best_index = j;
        found = true;
      }
    }
    check_arithmetic();
    // The target is always a candidate; only a length that underflowed below
    // its own x difference can leave every cosine under -1.
    if (!found) throw run_time_error(206, "Floating point underflow.");
    chain.take(st, best_index, best_cos);
    current = st.points[best_index];
  }
}

}  // namespace

long double up_cosine(const ExtPoint& c, const ExtPoint& p) {
  const long double dx = p.x - c.x;
  return dx / distance_between(c, p);
}

long double down_cosine(const ExtPoint& c, const ExtPoint& p) {
  const long double back = c.x - p.x;
  return back / distance_between(c, p);
}

unsigned threads_for(const WrapState& st, std::size_t items) {
  const bool large = static_cast<std::int64_t>(items) >= common::fewest_items_for_threads(st.options);
  return large ? std::max(1u, st.options.threads) : 1;
}

// Nearly horizontal points (height below 2^-20 of the width) usually have few
// hull vertices, while the sector wrap's steps there fall back to scanning
// every point: the literal wrap is tried first, for a few steps at most.
bool thin_sliver(const WrapState& st) {
  const unsigned parts = threads_for(st, static_cast<std::size_t>(st.point_count));
  std::vector<std::pair<long double, long double>> ranges(parts, {st.lowest.x, st.lowest.x});
  common::for_each_range(parts, 1, std::int64_t{st.point_count} + 1,
                         [&](unsigned index, std::int64_t from, std::int64_t to) {
                           auto [left, right] = ranges[index];  // apart from the other parts' while it runs
                           for (std::int64_t i = from; i < to; ++i) {
                             left = std::min(left, st.points[static_cast<std::size_t>(i)].x);
                             right = std::max(right, st.points[static_cast<std::size_t>(i)].x);
                           }
                           ranges[index] = {left, right};
                         });
  long double left = st.lowest.x, right = st.lowest.x;
  for (const auto& [low, high] : ranges) left = std::min(left, low), right = std::max(right, high);
  const long double height = st.highest.y - st.lowest.y, width = right - left;
  return height <= width * 0x1p-20L;
}

void wrap_hull(WrapState& st) {
  // Reading can raise flags on the way to a finite value (digits accumulated
  // past the range before the exact conversion takes over); only the
  // arithmetic of the wrap and the iteration counts as a fault.
  std::feclearexcept(FE_ALL_EXCEPT);
  constexpr std::int64_t sliver_steps = 64;
  if (!(thin_sliver(st) && wrap_hull_literal_within(st, sliver_steps)) && !wrap_hull_by_sectors(st))
    wrap_hull_literal(st);
  SELF_CHECK(hull_holds_every_point(st));
}

bool wrap_hull_literal_within(WrapState& st, std::int64_t steps) {
  std::feclearexcept(FE_ALL_EXCEPT);
  st.hull.assign(2, 0);  // entry 0 unused
  st.hull[1] = st.lowest_index;
  st.hull_count = 1;
  ExtPoint current = st.lowest;
  try {
    walk_chain(st, current, st.highest, st.lowest_index, true, steps);
    walk_chain(st, current, st.lowest, st.highest_index, false, steps);
  } catch (const StepBudgetSpent&) {
    return false;
  }
  return true;
}

void wrap_hull_literal(WrapState& st) { wrap_hull_literal_within(st, -1); }

// Every point lies inside the hull, up to what the wrap's rounded cosines can
// tell apart. Near 1 or -1 (nearly horizontal steps) a cosine rounded to 64
// bits tells directions apart only to about 2^-31 radians, and among cosines
// that round alike a step takes the last point in file order. By design, then:
// - the list can bend the wrong way or step back a little, so a point can lie
//   outside by up to about 2^-29 of the coordinate scale: `scale_tolerance`;
// - a farther point just below the direction taken can fall below the walk's
//   row and is never a candidate again, so it can lie far outside. It is held
//   when, seen from the start of an edge, it lies ahead within
//   `angle_tolerance` of the edge's direction.
// Where a square underflowed, the cosines kept fewer bits and the check says nothing.
bool hull_holds_every_point(const WrapState& st) {
  if (st.hull_count < 2 || std::fetestexcept(FE_UNDERFLOW)) return true;
  long double scale = 0;
  for (std::int32_t i = 1; i <= st.point_count; ++i)
    scale = std::max({scale, std::fabs(st.points[i].x), std::fabs(st.points[i].y)});
  if (scale == 0) return true;
  // Coordinates divided by a power of two near the scale: exact, and nothing
  // below can overflow.
  const int shift = -std::ilogb(scale) - 1;
  auto scaled = [&](std::int32_t position) {
    const ExtPoint& p = st.points[position];
    return ExtPoint{std::ldexp(p.x, shift), std::ldexp(p.y, shift)};
  };
  const long double scale_tolerance = 0x1p-24L, angle_tolerance = 0x1p-26L;
  for (std::int32_t i = 1; i <= st.point_count; ++i) {
    const ExtPoint p = scaled(i);
    bool inside = false, held = false;
    for (std::int32_t k = 1; k < st.hull_count && !held; ++k) {
      const ExtPoint a = scaled(st.hull[k]);
      const ExtPoint b = scaled(st.hull[k + 1]);
      const long double ex = b.x - a.x, ey = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
      if ((a.y > p.y) != (b.y > p.y) && px < py * ex / ey) inside = !inside;  // crossings to the right
      const long double edge2 = ex * ex + ey * ey, along = ex * px + ey * py;
      const long double t = edge2 > 0 ? std::clamp(along / edge2, 0.0L, 1.0L) : 0;
      const long double near = std::hypot(px - t * ex, py - t * ey);
      const long double cross = ex * py - ey * px;
      held = near <= scale_tolerance ||
             (along > 0 && std::fabs(cross) <= angle_tolerance * std::sqrt(edge2) * std::hypot(px, py));
    }
    if (!inside && !held) return false;
  }
  return true;
}

}  // namespace wrapcircle
