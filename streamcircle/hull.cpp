// Convex hull of the distinct points offered so far, counterclockwise, kept
// with exact integer turn tests so that it never depends on rounding.
#include <algorithm>

#include "self_check.h"
#include "streamcircle.h"

std::int32_t next_index(const StreamState& st, std::int32_t i) { return i + 1 < st.hull_size ? i + 1 : 0; }

namespace {

// Twice the signed area of the triangle a, b, p: positive when p lies left of
// the directed line a -> b. Differences of 32-bit values need 64 bits, their
// products 128.
__int128 turn(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t px,
              std::int32_t py) {
  __int128 end_dx = std::int64_t{bx} - ax;
  __int128 end_dy = std::int64_t{by} - ay;
  __int128 point_dx = std::int64_t{px} - ax;
  __int128 point_dy = std::int64_t{py} - ay;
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
    const __int128 t = turn(ax, ay, bx, by, cx, cy);
    const __int128 onward = __int128{std::int64_t{bx} - ax} * (std::int64_t{cx} - bx) +
                            __int128{std::int64_t{by} - ay} * (std::int64_t{cy} - by);
    if (t < 0 || (t == 0 && onward <= 0)) return false;
    if (lower(bx, by, ax, ay) && lower(bx, by, cx, cy)) ++lowest_count;
  }
  return lowest_count == 1;
}

std::int32_t insert_hull_point(StreamState& st, std::int32_t x, std::int32_t y) {
  // Start vertices of the edges where visibility flips; the visible edges
  // form one run, which the array end may cut in two.
  std::int32_t changes[4];
  int change_count = 0;
  bool visible = false;
  for (std::int32_t i = 0; i < st.hull_size; ++i) {
    bool sees = edge_sees(st, i, x, y);
    if (sees != visible) {
      if (change_count < 4) changes[change_count] = i == 0 ? st.hull_size - 1 : i - 1;
      ++change_count;
      visible = sees;
    }
  }
  if (visible) {
    if (change_count < 4) changes[change_count] = st.hull_size - 1;
    ++change_count;
  }

  if (change_count == 2) {
    std::int32_t s = changes[0];
    std::int32_t e = changes[1];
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
  if (change_count == 4) {  // the visible chain runs over the array end
    std::int32_t b = changes[1];
    std::int32_t a = changes[2] + 1;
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
