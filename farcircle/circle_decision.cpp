// Passes 5 to 7, the choice between the circle on the pair and the circle
// through three points, and the text of the circle file.
#include <cmath>

#include "farcircle.h"

namespace farcircle {

// The circle through P1 = (xmax, ymax), P2 = (xmax1, ymax1), P3 = (xmax2, ymax2).
void three_point_circle(FarState& st) {
  const long double x1 = st.xmax, y1 = st.ymax, x2 = st.xmax1, y2 = st.ymax1, x3 = st.xmax2, y3 = st.ymax2;
  st.t13 = ((x3 * x3 - x1 * x1) + y3 * y3 - y1 * y1) / 2;
  st.t23 = ((x3 * x3 - x2 * x2) + y3 * y3 - y2 * y2) / 2;
  const long double D = (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
  if (D == 0) {
    // Collinear: no circle passes through all three. Take the farthest two as diameter.
    const long double d12 = distance(x1, y1, x2, y2), d13 = distance(x1, y1, x3, y3), d23 = distance(x2, y2, x3, y3);
    long double ex = x1, ey = y1, fx = x2, fy = y2;
    if (d13 > d12 && d13 >= d23) fx = x3, fy = y3;
    else if (d23 > d12 && d23 > d13) ex = x3, ey = y3;
    st.xsr = (ex + fx) / 2;
    st.ysr = (ey + fy) / 2;
    st.R = distance(ex, ey, st.xsr, st.ysr);
    return;
  }
  const long double x_numerator = (y2 - y3) * st.t13 - (y1 - y3) * st.t23;
  st.xsr = -x_numerator / D;
  if (y2 != y3) {
    const long double y_numerator = (x2 - x3) * st.xsr + st.t23;
    st.ysr = -y_numerator / (y2 - y3);
  } else {
    // Back-substitution would divide by zero; eliminate as for xsr instead.
    const long double y_numerator = (x1 - x3) * st.t23 - (x2 - x3) * st.t13;
    st.ysr = -y_numerator / D;
  }
  st.R = distance(x1, y1, st.xsr, st.ysr);
}

std::string decide_circle(FarState& st) {
  // The maxima are the rounded sums of squares whose roots the passes compare
  // (see farthest_pair.cpp); a root is taken only where one is compared with
  // half of amax or written.
  double am1 = 0;
  farthest_pass(st, st.xsr, st.ysr, 0, am1, st.xmax2, st.ymax2, Reference::fixed);  // pass 5: farthest from the centre

  double am2 = 0;
  farthest_pass(st, st.xmax2, st.ymax2, 0, am2, st.xmax3, st.ymax3, Reference::fixed);  // pass 6: the rival pair
  if (am2 > st.amax_square) {
    st.amax_square = am2;
    st.amax = sqrtl(am2);
    st.xmax = st.xmax2;
    st.ymax = st.ymax2;
    st.xmax1 = st.xmax3;
    st.ymax1 = st.ymax3;
    st.xsr = (st.xmax + st.xmax1) / 2;
    st.ysr = (st.ymax + st.ymax1) / 2;
  }

  am1 = 0;
  farthest_pass(st, st.xsr, st.ysr, 0, am1, st.xmax2, st.ymax2, Reference::fixed);  // pass 7
  if (sqrtl(am1) > st.amax / 2) st.w = 1;  // a point exactly on the circle keeps it

  if (st.w == 0) return number_text(st.xsr) + " " + number_text(st.ysr) + " " + number_text(st.amax / 2);
  three_point_circle(st);
  return number_text(st.xsr) + " " + number_text(st.ysr) + " " + number_text(st.R);
}

}  // namespace farcircle
