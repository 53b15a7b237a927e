#include <cfenv>
#include <cmath>
#include <new>

#include "wrapcircle.h"

namespace {

long double squared_distance(const ExtPoint& a, const ExtPoint& b) {
  const long double dx = a.x - b.x;
  const long double dy = a.y - b.y;
  const long double dx2 = dx * dx;
  const long double dy2 = dy * dy;
  return dx2 + dy2;
}

// The radius is measured from the first point, from the centre just computed.
void set_radius_from(WrapState& st, const ExtPoint& a) {
  const long double dx = st.circle_x - a.x;
  const long double dy = st.circle_y - a.y;
  const long double dx2 = dx * dx;
  const long double dy2 = dy * dy;
  st.circle_r = std::sqrt(dx2 + dy2);
}

void diameter_circle(WrapState& st, const ExtPoint& p, const ExtPoint& q) {
  const long double sum_x = p.x + q.x;
  const long double sum_y = p.y + q.y;
  st.circle_x = sum_x / 2;
  st.circle_y = sum_y / 2;
  set_radius_from(st, p);
}

}  // namespace

// Law of cosines; the root is taken of the product of the squared lengths.
long double cos_at(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  const long double ab2 = squared_distance(a, b);
  const long double bc2 = squared_distance(b, c);
  const long double ac2 = squared_distance(a, c);
  const long double sum = ab2 + bc2;
  const long double numerator = sum - ac2;
  const long double product = ab2 * bc2;
  const long double root = std::sqrt(product);
  const long double denominator = root * 2;
  return numerator / denominator;
}

// Cramer's rule on the two perpendicular bisectors a1 X + b1 Y = -e1 and
// a2 X + b2 Y = -e2, with e1, e2 from factored differences of squares.
void circumcircle(WrapState& st, const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  const long double a1 = a.x - b.x;
  const long double b1 = a.y - b.y;
  const long double e1_x = (b.x - a.x) * (a.x + b.x);
  const long double e1_y = (b.y - a.y) * (b.y + a.y);
  const long double e1 = (e1_x + e1_y) / 2;
  const long double a2 = a.x - c.x;
  const long double b2 = a.y - c.y;
  const long double e2_x = (c.x - a.x) * (a.x + c.x);
  const long double e2_y = (c.y - a.y) * (c.y + a.y);
  const long double e2 = (e2_x + e2_y) / 2;
  const long double den_1 = a1 * b2;
  const long double den_2 = a2 * b1;
  const long double den = den_1 - den_2;
  const long double x_1 = e2 * b1;
  const long double x_2 = e1 * b2;
  st.circle_x = (x_1 - x_2) / den;
  const long double y_1 = a2 * e1;
  const long double y_2 = a1 * e2;
  st.circle_y = (y_1 - y_2) / den;
  set_radius_from(st, a);
}

void find_circle(WrapState& st) {
  ExtPoint p = st.points[st.hull[1]];
  if (st.hull_count == 1) {
    // One distinct point: the point itself, radius 0.
    st.circle_x = p.x;
    st.circle_y = p.y;
    st.circle_r = 0;
    return;
  }
  ExtPoint q = st.points[st.hull[2]];
  for (;;) {
    // The hull point that sees P and Q under the smallest angle; the first
    // in list order among equals.
    long double max_cos = -1;
    ExtPoint r{0, 0};
    for (std::int32_t k = 1; k <= st.hull_count; ++k) {
      const ExtPoint& h = st.points[st.hull[k]];
      if (same_point(h, p) || same_point(h, q)) continue;
      const long double c = cos_at(p, h, q);
      if (c > max_cos) {
        max_cos = c;
        r = h;
      }
    }
    check_arithmetic();
    if (max_cos <= 0) {
      diameter_circle(st, p, q);
      break;
    }
    const long double cos_p = cos_at(r, p, q);
    const long double cos_q = cos_at(p, q, r);
    check_arithmetic();
    if (cos_p > 0 && cos_q > 0) {
      circumcircle(st, p, q, r);
      break;
    }
    // Drop the vertex whose angle is not acute; a right angle counts as not acute.
    if (cos_p <= 0)
      p = r;
    else
      q = r;
  }
  check_arithmetic();
}

std::string write_circle(const WrapState& st) {
  return number_text(st.circle_x) + " " + number_text(st.circle_y) + " " + number_text(st.circle_r) + "\r\n";
}

common::RunOutcome run_wrapcircle(common::ByteSource& input) {
  // The flags are this run's own, whatever an earlier run in this process left.
  std::feclearexcept(FE_ALL_EXCEPT);
  common::RunOutcome outcome;
  try {
    WrapState st;
    read_points(st, input);
    wrap_hull(st);
    find_circle(st);
    outcome.circle_text = write_circle(st);
  } catch (const common::RunError& error) {
    outcome.error = error;
  } catch (const std::bad_alloc&) {
    outcome.error = run_time_error(203, "Out of memory.");
  }
  return outcome;
}
