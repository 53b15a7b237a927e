// Convex hull of the distinct points offered so far, counterclockwise, kept
// with exact integer turn tests so that it never depends on rounding.
#include <algorithm>

#include "streamcircle.h"

std::int32_t* hull_x = nullptr;
std::int32_t* hull_y = nullptr;
std::int32_t hull_size = 0;
double centre_x = 0;
double centre_y = 0;
double radius_sq = 0;

std::int32_t next_index(std::int32_t i) { return i + 1 < hull_size ? i + 1 : 0; }

namespace {

// Edge i runs from the vertex before i (cyclically) to vertex i; it sees the
// point when the point lies strictly to its right. Differences of 32-bit
// values need 64 bits, their products 128.
bool edge_sees(std::int32_t i, std::int32_t x, std::int32_t y) {
  std::int32_t start = i == 0 ? hull_size - 1 : i - 1;
  __int128 end_dx = std::int64_t{hull_x[i]} - hull_x[start];
  __int128 end_dy = std::int64_t{hull_y[i]} - hull_y[start];
  __int128 point_dx = std::int64_t{x} - hull_x[start];
  __int128 point_dy = std::int64_t{y} - hull_y[start];
  return end_dy * point_dx - end_dx * point_dy > 0;
}

// Move positions from .. to - 1 of both arrays so that they start at dest,
// keeping their order (the ranges may overlap).
void move_entries_up(std::int32_t from, std::int32_t to, std::int32_t dest) {
  std::copy_backward(hull_x + from, hull_x + to, hull_x + dest + (to - from));
  std::copy_backward(hull_y + from, hull_y + to, hull_y + dest + (to - from));
}

void move_entries_down(std::int32_t from, std::int32_t to, std::int32_t dest) {
  std::copy(hull_x + from, hull_x + to, hull_x + dest);
  std::copy(hull_y + from, hull_y + to, hull_y + dest);
}

void store(std::int32_t position, std::int32_t x, std::int32_t y) {
  hull_x[position] = x;
  hull_y[position] = y;
}

}  // namespace

std::int32_t insert_hull_point(std::int32_t x, std::int32_t y) {
  // Start vertices of the edges where visibility flips; the visible edges
  // form one run, which the array end may cut in two.
  std::int32_t changes[4];
  int change_count = 0;
  bool visible = false;
  for (std::int32_t i = 0; i < hull_size; ++i) {
    bool sees = edge_sees(i, x, y);
    if (sees != visible) {
      if (change_count < 4) changes[change_count] = i == 0 ? hull_size - 1 : i - 1;
      ++change_count;
      visible = sees;
    }
  }
  if (visible) {
    if (change_count < 4) changes[change_count] = hull_size - 1;
    ++change_count;
  }

  if (change_count == 2) {
    std::int32_t s = changes[0];
    std::int32_t e = changes[1];
    std::int32_t c = next_index(s);
    if (c == e) {  // one visible edge: the point becomes a new vertex between s and e
      if (c == 0) c = hull_size;
      else move_entries_up(c, hull_size, c + 1);
      store(c, x, y);
      ++hull_size;
      return c;
    }
    if (e > c + 1) {  // drop the vertices strictly inside the visible chain
      move_entries_down(e, hull_size, c + 1);
      hull_size -= e - c - 1;
    }
    store(c, x, y);
    return c;
  }
  if (change_count == 4) {  // the visible chain runs over the array end
    std::int32_t b = changes[1];
    std::int32_t a = changes[2] + 1;
    store(a, x, y);
    hull_size = a + 1;
    if (b > 0) {
      move_entries_down(b, a + 1, 0);
      hull_size = a + 1 - b;
    }
    return a - b;
  }
  return -1;  // inside, on the boundary, a repeated vertex, or on the segment's line
}
