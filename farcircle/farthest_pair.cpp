// Reading the point file, the distance rule, the farthest-point pass and
// passes 1 to 4 with the midpoint of the far pair.
#include <cmath>
#include <string>

#include "farcircle.h"

void read_points(FarState& st, common::ByteSource& input) {
  PointReader reader(input);
  const auto fail = [&](const std::string& what) { throw file_error(point_file_name, reader.token_line, what); };
  if (!reader.read_integer(st.num)) fail("the file ends before the point count");
  if (st.num < 1) fail("the point count is " + std::to_string(st.num) + "; at least one point is needed");
  // Grow with the points actually present: a huge count alone must not reserve memory.
  const std::int32_t expected_room = st.num < (1 << 20) ? st.num : (1 << 20);
  st.x.reserve(expected_room);
  st.y.reserve(expected_room);
  for (std::int32_t i = 0; i < st.num; ++i) {
    std::int32_t xi = 0, yi = 0;
    if (!reader.read_integer(xi) || !reader.read_integer(yi))
      fail("the file ends after " + std::to_string(i) + " of " + std::to_string(st.num) + " points");
    st.x.push_back(xi);
    st.y.push_back(yi);
  }
}

// Each difference goes through a double, the squares and their sum are formed
// in 80 bits, the sum is rounded to a double, and its root is taken in 80 bits.
long double distance(long double px, long double py, long double qx, long double qy) {
  const double dx = static_cast<double>(px - qx);
  const double dy = static_cast<double>(py - qy);
  const long double square_x = static_cast<long double>(dx) * dx;
  const long double square_y = static_cast<long double>(dy) * dy;
  const double sum = static_cast<double>(square_x + square_y);
  return sqrtl(sum);
}

// The reference is taken by reference and read at every step: pass 2 measures
// from its own destination, which moves with each replacement.
void farthest_pass(const FarState& st, const long double& rx, const long double& ry, std::int32_t first,
                   long double& maximum, long double& tx, long double& ty) {
  for (std::int32_t j = first; j < st.num; ++j) {
    const long double a = distance(rx, ry, st.x[j], st.y[j]);
    if (!(maximum > a)) {  // an equal distance replaces too: the last in file order wins
      maximum = a;
      tx = st.x[j];
      ty = st.y[j];
    }
  }
}

void find_far_pair(FarState& st) {
  const long double x0 = st.x[0], y0 = st.y[0];
  farthest_pass(st, x0, y0, 1, st.amax, st.xmax3, st.ymax3);
  farthest_pass(st, st.xmax3, st.ymax3, 0, st.amax, st.xmax3, st.ymax3);
  farthest_pass(st, st.xmax3, st.ymax3, 0, st.amax, st.xmax, st.ymax);
  farthest_pass(st, st.xmax, st.ymax, 0, st.amax, st.xmax1, st.ymax1);
  st.xsr = (st.xmax + st.xmax1) / 2;
  st.ysr = (st.ymax + st.ymax1) / 2;
}
