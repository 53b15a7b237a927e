#include <cfenv>
#include <cmath>

#include "wrapcircle.h"

std::vector<int32_t> hull;
int32_t hull_count = 0;

namespace {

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
void walk_chain(ExtPoint& current, const ExtPoint& target, int32_t default_index, bool up) {
  // Positions equal to a vertex this chain stood on are never taken again: the
  // step depends only on the vertex, so stepping back would loop for ever.
  std::vector<char> stood_on(static_cast<size_t>(point_count) + 1, 0);
  long double prev_cos = -1;
  bool first_step = true;
  while (!same_point(current, target)) {
    long double best_cos = -1;
    int32_t best_index = default_index;
    bool found = false;
    for (int32_t j = 1; j <= point_count; ++j) {
      const ExtPoint& p = points[j];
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
    if (!found) stop(std::string(point_file_name) + ": run-time error 206", "Floating point underflow.");
    // A step in the same direction as the one before replaces the vertex in
    // between; the first step of a chain always adds one.
    if (first_step || best_cos != prev_cos) {
      hull.push_back(best_index);
      ++hull_count;
    } else {
      hull[hull_count] = best_index;
    }
    first_step = false;
    prev_cos = best_cos;
    current = points[best_index];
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

void wrap_hull() {
  std::feclearexcept(FE_ALL_EXCEPT);
  hull.assign(2, 0);  // entry 0 unused
  hull[1] = lowest_index;
  hull_count = 1;
  ExtPoint current = lowest;
  walk_chain(current, highest, lowest_index, true);
  walk_chain(current, lowest, highest_index, false);
}
