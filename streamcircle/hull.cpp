// Convex hull of the distinct points offered so far, counterclockwise, kept
// with exact integer turn tests so that it never depends on rounding.
#include <algorithm>

#include "int128.h"
#include "self_check.h"
#include "streamcircle.h"

namespace streamcircle {

std::int32_t next_index(const StreamState& st, std::int32_t i) { return i + 1 < st.hull_size ? i + 1 : 0; }

namespace {

// Twice the signed area of the triangle a, b, p: positive when p lies left of
// the directed line a -> b. Differences of 32-bit values need 64 bits, their
// products 128.
common::int128 turn(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t px,
                    std::int32_t py) {
  common::int128 end_dx = std::int64_t{bx} - ax;
  common::int128 end_dy = std::int64_t{by} - ay;
  common::int128 point_dx = std::int64_t{px} - ax;
  common::int128 point_dy = std::int64_t{py} - ay;
  return end_dx * point_dy - end_dy * point_dx;
}

// Edge i runs from the vertex before i (cyclically) to vertex i; it sees the
// point when the point lies strictly to its right.
bool edge_sees(const StreamState& st, std::int32_t i, std::int32_t x, std::int32_t y) {
  std::int32_t start = i == 0 ? st.hull_size - 1 : i - 1;
  return turn(st.hull_x[start], st.hull_y[start], st.hull_x[i], st.hull_y[i], x, y) < 0;
}

// Lower, and on a tie further left: the order in which a convex boundary has one least vertex.
bool lower(std::int32_t px, std::int32_t py, std::int32_t qx, std::int32_t qy) {
  return py < qy || (py == qy && px < qx);
}

// Move positions from .. to - 1 of both arrays so that they start at dest,
// keeping their order (the ranges may overlap).
void move_entries_up(StreamState& st, std::int32_t from, std::int32_t to, std::int32_t dest) {
  std::int32_t* x = st.hull_x.get();
  std::int32_t* y = st.hull_y.get();
  std::copy_backward(x + from, x + to, x + dest + (to - from));
  std::copy_backward(y + from, y + to, y + dest + (to - from));
}

void move_entries_down(StreamState& st, std::int32_t from, std::int32_t to, std::int32_t dest) {
  std::int32_t* x = st.hull_x.get();
  std::int32_t* y = st.hull_y.get();
  std::copy(x + from, x + to, x + dest);
  std::copy(y + from, y + to, y + dest);
}

void store(StreamState& st, std::int32_t position, std::int32_t x, std::int32_t y) {
  st.hull_x[position] = x;
  st.hull_y[position] = y;
}

// The position reached after a change, once the hull has been checked.
std::int32_t checked(const StreamState& st, std::int32_t position) {
  SELF_CHECK(hull_is_convex(st));
  return position;
}

}  // namespace

bool hull_is_convex(const StreamState& st) {
  const std::int32_t n = st.hull_size;
  if (n < 3) return true;
  // Every turn is to the left, or straight on (never back); and exactly one
  // vertex is lowest among its neighbours, so the boundary winds round once.
  std::int32_t lowest_count = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t a = i == 0 ? n - 1 : i - 1;
    const std::int32_t c = next_index(st, i);
    const std::int32_t ax = st.hull_x[a], ay = st.hull_y[a];
    const std::int32_t bx = st.hull_x[i], by = st.hull_y[i];
    const std::int32_t cx = st.hull_x[c], cy = st.hull_y[c];
    const common::int128 t = turn(ax, ay, bx, by, cx, cy);
    const common::int128 onward = common::int128{std::int64_t{bx} - ax} * (std::int64_t{cx} - bx) +
                                  common::int128{std::int64_t{by} - ay} * (std::int64_t{cy} - by);
    if (t < 0 || (t == 0 && onward <= 0)) return false;
    if (lower(bx, by, ax, ay) && lower(bx, by, cx, cy)) ++lowest_count;
  }
  return lowest_count == 1;
}

namespace {

// Start vertices of the edges where visibility flips, as the walk over the
// edges in order records them: 0, 2 or 4 entries (the visible edges form one
// run, which the array end may cut in two).
struct Changes {
  std::int32_t at[4] = {};
  int count = 0;
  void add(std::int32_t position) {
    if (count < 4) at[count] = position;
    ++count;
  }
};

// Replaces the vertices strictly inside the visible chain by (x, y).
std::int32_t apply_changes(StreamState& st, const Changes& changes, std::int32_t x, std::int32_t y) {
  if (changes.count == 2) {
    std::int32_t s = changes.at[0];
    std::int32_t e = changes.at[1];
    std::int32_t c = next_index(st, s);
    if (c == e) {  // one visible edge: the point becomes a new vertex between s and e
      if (c == 0) c = st.hull_size;
      else move_entries_up(st, c, st.hull_size, c + 1);
      store(st, c, x, y);
      ++st.hull_size;
      return checked(st, c);
    }
    if (e > c + 1) {  // drop the vertices strictly inside the visible chain
      move_entries_down(st, e, st.hull_size, c + 1);
      st.hull_size -= e - c - 1;
    }
    store(st, c, x, y);
    return checked(st, c);
  }
  if (changes.count == 4) {  // the visible chain runs over the array end
    std::int32_t b = changes.at[1];
    std::int32_t a = changes.at[2] + 1;
    store(st, a, x, y);
    st.hull_size = a + 1;
    if (b > 0) {
      move_entries_down(st, b, a + 1, 0);
      st.hull_size = a + 1 - b;
    }
    return checked(st, a - b);
  }
  return -1;  // inside, on the boundary, a repeated vertex, or on the segment's line
}

Changes scan_all_edges(const StreamState& st, std::int32_t x, std::int32_t y) {
  Changes changes;
  bool visible = false;
  for (std::int32_t i = 0; i < st.hull_size; ++i) {
    bool sees = edge_sees(st, i, x, y);
    if (sees != visible) {
      changes.add(i == 0 ? st.hull_size - 1 : i - 1);
      visible = sees;
    }
  }
  if (visible) changes.add(st.hull_size - 1);
  return changes;
}

// Turn of p about the hull vertices at positions a and b.
common::int128 turn_at(const StreamState& st, std::int32_t a, std::int32_t b, std::int32_t px, std::int32_t py) {
  return turn(st.hull_x[a], st.hull_y[a], st.hull_x[b], st.hull_y[b], px, py);
}

// An edge that sees the point, found from the fan of diagonals out of vertex
// 0; or -1, with `in_hull` telling whether the point was shown to lie in a
// closed fan triangle, which lies in the hull. The search only proposes: what
// it returns is tested exactly, and its mistakes on degenerate fans cost time,
// never a wrong answer.
std::int32_t find_seeing_edge(const StreamState& st, std::int32_t x, std::int32_t y, bool& in_hull) {
  const std::int32_t last = st.hull_size - 1;
  in_hull = false;
  // Outside the corner at vertex 0: one of the two edges there sees the point.
  if (turn_at(st, 0, 1, x, y) < 0) return 1;
  if (turn_at(st, last, 0, x, y) < 0) return 0;
  // Within the corner the diagonals 0 -> i turn counterclockwise with i: the
  // wedge holding the point is between the last diagonal it lies left of (or
  // on) and the next one. No branch on the outcome, so no mispredictions.
  std::int32_t low = 1;
  std::int32_t length = last;
  while (length > 1) {
    const std::int32_t half = length / 2;
    low = turn_at(st, 0, low + half, x, y) >= 0 ? low + half : low;
    length -= half;
  }
  if (low == last) low = last - 1;  // on the last diagonal, or vertex 0 itself

  const common::int128 far_side = turn_at(st, low, low + 1, x, y);
  if (far_side < 0) return low + 1;
  const common::int128 left_of_low = turn_at(st, 0, low, x, y);
  const common::int128 right_of_next = turn_at(st, 0, low + 1, x, y);
  if (far_side > 0 && left_of_low > 0 && right_of_next < 0) {
    in_hull = true;  // strictly inside the triangle
  } else if (far_side >= 0 && left_of_low >= 0 && right_of_next <= 0) {
    // On the closed triangle, which these three tests bound only when it is not flat.
    in_hull = turn_at(st, 0, low, st.hull_x[low + 1], st.hull_y[low + 1]) > 0;
  }
  return -1;
}

// Directions counterclockwise, so that their extremes follow the hull's order.
constexpr int direction_x[InnerPolygon::directions] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int direction_y[InnerPolygon::directions] = {0, 1, 1, 1, 0, -1, -1, -1};

std::int64_t reach(int direction, std::int32_t x, std::int32_t y) {
  return direction_x[direction] * std::int64_t{x} + direction_y[direction] * std::int64_t{y};
}

// Takes (x, y) as an extreme where it reaches strictly farther; true when any changed.
bool take_extremes(InnerPolygon& inner, std::int32_t x, std::int32_t y) {
  bool changed = false;
  for (int d = 0; d < InnerPolygon::directions; ++d)
    if (reach(d, x, y) > reach(d, inner.extreme_x[d], inner.extreme_y[d])) {
      inner.extreme_x[d] = x;
      inner.extreme_y[d] = y;
      changed = true;
    }
  return changed;
}

void join_extremes(InnerPolygon& inner) {
  inner.size = 0;
  for (int d = 0; d < InnerPolygon::directions; ++d) {
    const std::int32_t x = inner.extreme_x[d];
    const std::int32_t y = inner.extreme_y[d];
    if (inner.size > 0 && x == inner.x[inner.size - 1] && y == inner.y[inner.size - 1]) continue;
    inner.x[inner.size] = x;
    inner.y[inner.size] = y;
    ++inner.size;
  }
  if (inner.size > 1 && inner.x[0] == inner.x[inner.size - 1] && inner.y[0] == inner.y[inner.size - 1]) --inner.size;
  inner.x[inner.size] = inner.x[0];
  inner.y[inner.size] = inner.y[0];
}

}  // namespace

// Strictly left of every edge: then the polygon winds round the point, and
// since the turns are all less than a half turn, the point is not on the
// boundary of the polygon's hull either, whatever the polygon's shape.
bool strictly_inside(const InnerPolygon& inner, std::int32_t x, std::int32_t y) {
  if (inner.size < 3) return false;
  bool inside = true;
  for (int i = 0; i < inner.size; ++i) inside &= turn(inner.x[i], inner.y[i], inner.x[i + 1], inner.y[i + 1], x, y) > 0;
  return inside;
}

namespace {

// The extremes of the hull vertices, the first vertex of each tie.
void build_inner_polygon(StreamState& st) {
  InnerPolygon& inner = st.inner;
  for (int d = 0; d < InnerPolygon::directions; ++d) {
    inner.extreme_x[d] = st.hull_x[0];
    inner.extreme_y[d] = st.hull_y[0];
  }
  for (std::int32_t i = 1; i < st.hull_size; ++i) take_extremes(inner, st.hull_x[i], st.hull_y[i]);
  join_extremes(inner);
  inner.built = true;
}

// The seeing run grown from one seeing edge, as the walk's flips.
Changes seeing_run(const StreamState& st, std::int32_t seeing, std::int32_t x, std::int32_t y) {
  const std::int32_t n = st.hull_size;
  std::int32_t first = seeing;  // the run's edges, first to last cyclically
  std::int32_t last = seeing;
  for (std::int32_t i = first == 0 ? n - 1 : first - 1; edge_sees(st, i, x, y); i = i == 0 ? n - 1 : i - 1) first = i;
  for (std::int32_t i = last == n - 1 ? 0 : last + 1; edge_sees(st, i, x, y); i = i == n - 1 ? 0 : i + 1) last = i;

  Changes changes;
  if (first <= last) {  // edges first .. last
    changes.add(first == 0 ? n - 1 : first - 1);
    changes.add(last);
  } else {  // edges first .. n - 1 and 0 .. last
    changes.add(n - 1);
    changes.add(last);
    changes.add(first - 1);
    changes.add(n - 1);
  }
  return changes;
}

}  // namespace

std::int32_t insert_hull_point_literal(StreamState& st, std::int32_t x, std::int32_t y) {
  return apply_changes(st, scan_all_edges(st, x, y), x, y);
}

// The visible edges of a convex polygon form one cyclic run (an edge split by
// a vertex on a straight angle lies on one line, so both halves see alike),
// and a point sees at most all but one edge, since the turns about all edges
// add up to twice the positive area. So the run grown both ways from one
// seeing edge, until an edge on each side does not see the point, is the whole
// set of seeing edges, and the flips of the walk in insert_hull_point_literal
// follow from its two ends. No edge sees a point of a closed triangle of hull
// vertices: the hull lies left of, or on, each edge's line.
std::int32_t insert_hull_point(StreamState& st, std::int32_t x, std::int32_t y) {
  if (!st.inner.built) build_inner_polygon(st);
  if (strictly_inside(st.inner, x, y)) return -1;  // most points, with a few independent turns

  bool in_hull = false;
  const std::int32_t seeing = find_seeing_edge(st, x, y, in_hull);
  if (in_hull) return -1;
  // Without a seeing edge the point is on the boundary, or the fan was misread: every edge is walked.
  const std::int32_t position =
      seeing >= 0 ? apply_changes(st, seeing_run(st, seeing, x, y), x, y) : insert_hull_point_literal(st, x, y);
  if (position >= 0 && take_extremes(st.inner, x, y)) join_extremes(st.inner);
  return position;
}

}  // namespace streamcircle
