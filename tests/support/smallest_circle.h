// A brute-force smallest enclosing circle, as an independent yardstick for
// the programs that promise the smallest one: every pair as a diameter and
// every triple's circumcircle (by the determinant formula).
#pragma once

#include <cmath>
#include <vector>

struct PlanePoint {
  long double x, y;
};

struct PlaneCircle {
  long double x, y, r;
};

inline bool encloses(const PlaneCircle& c, const std::vector<PlanePoint>& points, long double slack) {
  for (const PlanePoint& p : points)
    if (std::hypot(p.x - c.x, p.y - c.y) > c.r + slack) return false;
  return true;
}

// Needs at least one point, because points[0] seeds the result; the work grows as n^4, so keep the
// sets small.
inline PlaneCircle brute_force_smallest_circle(const std::vector<PlanePoint>& points, long double slack) {
  PlaneCircle best{points[0].x, points[0].y, 0};
  // A single point, or points all within slack of the first, end here with radius 0.
  if (encloses(best, points, slack)) return best;
  // Infinity lets the first enclosing candidate win; after that only a strictly smaller one
  // replaces it.
  best.r = INFINITY;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const PlanePoint& a = points[i];
      const PlanePoint& b = points[j];
      const PlaneCircle c{(a.x + b.x) / 2, (a.y + b.y) / 2, std::hypot(a.x - b.x, a.y - b.y) / 2};
      // The cheap radius test comes first and spares the scan over all points.
      if (c.r < best.r && encloses(c, points, slack)) best = c;
      for (size_t k = j + 1; k < n; ++k) {
        const PlanePoint& q = points[k];
        const long double bx = b.x - a.x, by = b.y - a.y, qx = q.x - a.x, qy = q.y - a.y;
        const long double d = 2 * (bx * qy - by * qx);
        // Collinear or repeated points would divide by zero below; the pair circles cover them.
        if (d == 0) continue;
        const long double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
        // Centre relative to a: (0,0), (4,0), (0,2) give d = 16, ux = 32/16 = 2, uy = 16/16 = 1.
        const long double ux = (qy * b2 - by * q2) / d, uy = (bx * q2 - qx * b2) / d;
        const PlaneCircle t{a.x + ux, a.y + uy, std::hypot(ux, uy)};
        if (t.r < best.r && encloses(t, points, slack)) best = t;
      }
    }
  return best;
}
