// Intervals round exact values, for the filters that decide most points in doubles and leave
// only the close calls to exact arithmetic.
#pragma once

#include <CGAL/Interval_nt.h>
#include <gmpxx.h>

#include <cmath>

namespace circles {

using Interval = CGAL::Interval_nt<false>;  // its operations need the rounding that its Protector sets

// An interval round the rational, which the nearest doubles either side enclose.
inline Interval enclosing(const mpq_class& value) {
  const double d = value.get_d();  // truncated: within one step of the value
  return Interval(std::nextafter(d, -INFINITY), std::nextafter(d, INFINITY));
}

}  // namespace circles
