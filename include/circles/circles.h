// libcircles: the exact smallest enclosing circle of a point set, the exact verdict on any
// given circle, the convex hull, and the four programs' methods run in process.
//
// Points are whole numbers (Point), doubles read as the exact binary values they hold
// (RealPoint), or decimal text as a point file holds it (DecimalPoint). Every figure is decided
// in exact arithmetic; the doubles of the results are the nearest ones to the exact values.
// The functions may use several threads of their own and give the same results at any number.
// They are safe to call from several threads at once.
//
// Errors are exceptions: circles::Error (a std::invalid_argument) for points or a circle that
// cannot be used, an unknown method name, or a program's own error in run_method (MethodError).
// std::bad_alloc when memory runs out.
//
// CMake: find_package(circles CONFIG REQUIRED), target circles::circles (shared) or
// circles::circles_static. Otherwise: pkg-config --cflags --libs circles.
// The ABI is this header's, versioned with the project (libcircles.so.MAJOR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#define CIRCLES_API __attribute__((visibility("default")))

namespace circles {

struct Point {
  std::int64_t x = 0, y = 0;
};
// Finite values only; 0.1 is read as 0.1000000000000000055511151231257827021181583404541015625.
struct RealPoint {
  double x = 0, y = 0;
};
// An optional sign, digits with an optional point, an optional exponent: "-12", "0.125", "3e-7".
struct DecimalPoint {
  std::string x, y;
};

struct Circle {
  double x = 0, y = 0, r = 0;              // the doubles nearest the exact centre and radius
  std::string x_exact, y_exact, r2_exact;  // the exact centre and squared radius: "27/10", "-3", "1323/400"
  std::string x_text, y_text, r_text;      // rounded to three decimals, halves away from zero, plain: "2.7"
};

// What `circles check` says of a circle against the points.
struct Verdict {
  std::size_t points = 0, hull_vertices = 0;
  Circle smallest;                          // the smallest enclosing circle
  std::size_t outside = 0;                  // points farther than radius + what its digits explain
                                            // (half a unit in each number's last written place)
  std::vector<std::size_t> outside_points;  // their indices, in order
  double max_excess = 0;                    // the largest distance of a point beyond the radius
  std::string max_excess_text;              // the same to six decimals (more where 0 would show), plain: "0.0762"
  double ratio = 0;                         // the radius over the smallest radius; NaN when that is 0
  std::string ratio_text;                   // the same to six decimals, plain; "" when that is 0
};

class CIRCLES_API Error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// A program that stops with an error: what() is its message as it prints it
// ("farcircle: circle.inp: line 3: ...", or why it cannot read the points).
class CIRCLES_API MethodError : public Error {
 public:
  using Error::Error;
};

// At least one point. Throws Error for none, a coordinate that is not finite or not a number.
CIRCLES_API Circle smallest_circle(std::span<const Point> points);
CIRCLES_API Circle smallest_circle(std::span<const RealPoint> points);
CIRCLES_API Circle smallest_circle(std::span<const DecimalPoint> points);

// `circle` as a circle file holds it: the centre x, the centre y and the radius, separated by
// blanks, trailing zeros optional ("1.5 2 2.5"). Also throws Error for a circle that
// `circles check` refuses, with its words.
CIRCLES_API Verdict check(std::span<const Point> points, std::string_view circle);
CIRCLES_API Verdict check(std::span<const RealPoint> points, std::string_view circle);
CIRCLES_API Verdict check(std::span<const DecimalPoint> points, std::string_view circle);

// The indices of the hull vertices, counter-clockwise, without repeated or collinear ones.
CIRCLES_API std::vector<std::size_t> convex_hull(std::span<const Point> points);
CIRCLES_API std::vector<std::size_t> convex_hull(std::span<const RealPoint> points);
CIRCLES_API std::vector<std::size_t> convex_hull(std::span<const DecimalPoint> points);

// The bytes of the circle file the program `name` ("streamcircle", "program", "wrapcircle",
// "farcircle") writes for these points, computed by its own code in this process, with the
// thread count its own run takes (CIRCLES_THREADS); wrapcircle's ends with CR LF. Throws
// Error for an unknown name and MethodError when the program stops with an error or cannot
// read the points (the integer programs read 32-bit integers only).
CIRCLES_API std::string run_method(std::string_view name, std::span<const Point> points);
CIRCLES_API std::string run_method(std::string_view name, std::span<const RealPoint> points);
CIRCLES_API std::string run_method(std::string_view name, std::span<const DecimalPoint> points);
// The programs' names, in the order `circles` lists them.
CIRCLES_API std::vector<std::string> methods();

// The library's version, "MAJOR.MINOR.PATCH".
CIRCLES_API const char* version();

}  // namespace circles
