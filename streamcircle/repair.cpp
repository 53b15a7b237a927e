// Circle repair after a new hull vertex: the circle on the vertex and a far
// vertex as diameter, or the circle through three hull vertices when other
// vertices lie outside that one.
#include "int128.h"
#include "streamcircle.h"

namespace streamcircle {

namespace {

// Exact integer difference or sum of two coordinates, as a double.
double difference(std::int32_t a, std::int32_t b) { return static_cast<double>(std::int64_t{a} - b); }
double sum(std::int32_t a, std::int32_t b) { return static_cast<double>(std::int64_t{a} + b); }

// Keeps the first vertex of the range strictly farther from the centre than `farthest`.
void scan_arc_literal(const StreamState& st, std::int32_t from, std::int32_t to, double& farthest, std::int32_t& pick) {
  for (std::int32_t i = from; i < to; ++i) {
    double d = squared_distance_from_centre(st, st.hull_x[i], st.hull_y[i]);
    if (d > farthest) {
      farthest = d;
      pick = i;
    }
  }
}

// The same pick as scan_arc_literal. The first vertex strictly farther than
// every one before it and than `farthest` is the first at the largest
// distance, when that exceeds `farthest`: so one pass takes the largest in
// four independent lanes (the largest does not depend on the order), and a
// second finds where it first occurs, from the same operations on the same values.
void scan_arc(const StreamState& st, std::int32_t from, std::int32_t to, double& farthest, std::int32_t& pick) {
  const std::int32_t* hull_x = st.hull_x.get();
  const std::int32_t* hull_y = st.hull_y.get();
  const double cx = st.centre_x;
  const double cy = st.centre_y;
  auto distance = [&](std::int32_t i) {
    double dx = cx - hull_x[i];
    double dy = cy - hull_y[i];
    double dx2 = dx * dx;
    double dy2 = dy * dy;
    return dx2 + dy2;
  };
  double lane[4] = {farthest, farthest, farthest, farthest};
  std::int32_t i = from;
  for (; i + 4 <= to; i += 4)
    for (int l = 0; l < 4; ++l) {
      const double d = distance(i + l);
      lane[l] = d > lane[l] ? d : lane[l];
    }
  for (; i < to; ++i) {
    const double d = distance(i);
    lane[0] = d > lane[0] ? d : lane[0];
  }
  double largest = farthest;
  for (const double d : lane) largest = d > largest ? d : largest;
  if (!(largest > farthest)) return;
  for (i = from; distance(i) != largest; ++i) {
  }
  farthest = largest;
  pick = i;
}

// Far vertex: the first local maximum of the distance going counterclockwise
// from q at position k, with its squared distance in `best`.
std::int32_t far_vertex_literal(const StreamState& st, std::int32_t k, double& best) {
  std::int32_t qx = st.hull_x[k];
  std::int32_t qy = st.hull_y[k];
  best = 0;
  std::int32_t j = next_index(st, k);
  for (;;) {
    double d = squared_distance(st.hull_x[j], st.hull_y[j], qx, qy);
    if (d <= best) break;
    best = d;
    j = next_index(st, j);
  }
  return j == 0 ? st.hull_size - 1 : j - 1;
}

// The same walk, stepping back by keeping the vertex before the one that stops it.
std::int32_t far_vertex(const StreamState& st, std::int32_t k, double& best) {
  const std::int32_t* hull_x = st.hull_x.get();
  const std::int32_t* hull_y = st.hull_y.get();
  const std::int32_t n = st.hull_size;
  const std::int32_t qx = hull_x[k];
  const std::int32_t qy = hull_y[k];
  double far = 0;
  std::int32_t j = k;
  for (;;) {
    const std::int32_t after = j + 1 == n ? 0 : j + 1;
    const double d = squared_distance(hull_x[after], hull_y[after], qx, qy);
    if (d <= far) break;
    far = d;
    j = after;
  }
  best = far;
  return j;
}

// Circle through q, l and j.
void circle_through(StreamState& st, std::int32_t q, std::int32_t l, std::int32_t j) {
  std::int32_t qx = st.hull_x[q], qy = st.hull_y[q];
  std::int32_t lx = st.hull_x[l], ly = st.hull_y[l];
  std::int32_t jx = st.hull_x[j], jy = st.hull_y[j];

  // Exact, then rounded once: the products of 32-bit differences need 128 bits.
  common::int128 den_exact = common::int128{std::int64_t{jx} - qx} * (std::int64_t{qy} - ly) -
                             common::int128{std::int64_t{lx} - qx} * (std::int64_t{qy} - jy);
  if (den_exact == 0) {
    return;  // collinear: the diameter circle already set stands
  }
  double den = static_cast<double>(den_exact);

  double s_l_y = difference(qy, ly) * sum(qy, ly);
  double s_l_x = difference(qx, lx) * sum(qx, lx);
  double s_l = s_l_y + s_l_x;
  double s_j_y = difference(qy, jy) * sum(qy, jy);
  double s_j_x = difference(qx, jx) * sum(qx, jx);
  double s_j = s_j_y + s_j_x;

  double x_first = difference(qy, jy) * s_l;
  double x_second = difference(qy, ly) * s_j;
  double x_numerator = x_first - x_second;
  st.centre_x = x_numerator / 2 / den;

  double y_first = difference(jx, qx) * s_l;
  double y_second = difference(lx, qx) * s_j;
  double y_numerator = y_first - y_second;
  st.centre_y = y_numerator / 2 / den;

  st.radius_sq = squared_distance_from_centre(st, qx, qy);
}

}  // namespace

double squared_distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  double dx = difference(ax, bx);
  double dy = difference(ay, by);
  double dx2 = dx * dx;
  double dy2 = dy * dy;
  return dx2 + dy2;
}

double squared_distance_from_centre(const StreamState& st, std::int32_t x, std::int32_t y) {
  double dx = st.centre_x - x;
  double dy = st.centre_y - y;
  double dx2 = dx * dx;
  double dy2 = dy * dy;
  return dx2 + dy2;
}

void centre_at_midpoint(StreamState& st, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  st.centre_x = sum(ax, bx) / 2;
  st.centre_y = sum(ay, by) / 2;
}

namespace {

template <bool literal>
void repair(StreamState& st, std::int32_t k) {
  double best = 0;
  const std::int32_t j = literal ? far_vertex_literal(st, k, best) : far_vertex(st, k, best);
  const auto scan = literal ? scan_arc_literal : scan_arc;

  centre_at_midpoint(st, st.hull_x[k], st.hull_y[k], st.hull_x[j], st.hull_y[j]);
  double limit = best / 4;

  std::int32_t lo = k < j ? k : j;
  std::int32_t hi = k < j ? j : k;
  double inner_farthest = limit;
  std::int32_t inner_pick = -1;
  scan(st, lo + 1, hi, inner_farthest, inner_pick);
  double outer_farthest = limit;
  std::int32_t outer_pick = -1;
  scan(st, 0, lo, outer_farthest, outer_pick);
  scan(st, hi + 1, st.hull_size, outer_farthest, outer_pick);

  st.radius_sq = limit;
  if (inner_pick < 0 && outer_pick < 0) return;
  if (inner_pick >= 0 && outer_pick >= 0) circle_through(st, k, inner_pick, outer_pick);
  else circle_through(st, k, inner_pick >= 0 ? inner_pick : outer_pick, j);
}

}  // namespace

void repair_circle(StreamState& st, std::int32_t k) { repair<false>(st, k); }
void repair_circle_literal(StreamState& st, std::int32_t k) { repair<true>(st, k); }

}  // namespace streamcircle
