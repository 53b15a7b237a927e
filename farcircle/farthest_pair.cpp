// Reading the point file, the distance rule, the farthest-point pass and
// passes 1 to 4 with the midpoint of the far pair.
#include <cmath>
#include <string>

#include "farcircle.h"

int32_t num = 0;
std::vector<int32_t> x, y;
long double amax = 0;
long double xmax3 = 0, ymax3 = 0;
long double xmax = 0, ymax = 0;
long double xmax1 = 0, ymax1 = 0;
long double xmax2 = 0, ymax2 = 0;
long double xsr = 0, ysr = 0;
long double w = 0;
long double t13 = 0, t23 = 0, R = 0;

void read_points() {
  open_point_file(point_file_name);
  if (!read_integer(num)) throw RunError{point_file_name, current_line(), "the file holds no point count"};
  if (num < 1)
    throw RunError{point_file_name, current_line(),
                   "the count is " + std::to_string(num) + "; at least one point is needed"};
  // Grow with the points actually present: a huge count alone must not reserve memory.
  const int32_t expected_room = num < (1 << 20) ? num : (1 << 20);
  x.reserve(expected_room);
  y.reserve(expected_room);
  for (int32_t i = 0; i < num; ++i) {
    int32_t xi = 0, yi = 0;
    if (!read_integer(xi) || !read_integer(yi))
      throw RunError{point_file_name, current_line(),
                     "the file ends after " + std::to_string(i) + " of " + std::to_string(num) + " points"};
    x.push_back(xi);
    y.push_back(yi);
  }
  close_point_file();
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
void farthest_pass(const long double& rx, const long double& ry, int32_t first, long double& maximum,
                   long double& tx, long double& ty) {
  for (int32_t j = first; j < num; ++j) {
    const long double a = distance(rx, ry, x[j], y[j]);
    if (!(maximum > a)) {  // an equal distance replaces too: the last in file order wins
      maximum = a;
      tx = x[j];
      ty = y[j];
    }
  }
}

void find_far_pair() {
  const long double x0 = x[0], y0 = y[0];
  farthest_pass(x0, y0, 1, amax, xmax3, ymax3);
  farthest_pass(xmax3, ymax3, 0, amax, xmax3, ymax3);
  farthest_pass(xmax3, ymax3, 0, amax, xmax, ymax);
  farthest_pass(xmax, ymax, 0, amax, xmax1, ymax1);
  xsr = (xmax + xmax1) / 2;
  ysr = (ymax + ymax1) / 2;
}
