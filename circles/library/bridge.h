// Between the public functions (include/circles/circles.h) and the judge's layers, which use
// some of the same names (Circle, Verdict) for their own types: the public side sees only this
// header, the judge's side only this header and the layers'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace circles {
struct PointSet;  // the judge's
}

namespace circles::bridge {

// A value as the public Circle and Verdict give it.
struct Figure {
  double value = 0;   // the nearest double
  std::string exact;  // the exact rational, "27/10"
  std::string text;   // rounded to three decimals
};

struct CircleFigures {
  Figure x, y, r;  // r.exact is the squared radius
};

struct VerdictFigures {
  std::size_t points = 0, hull_vertices = 0;
  CircleFigures smallest;
  std::vector<std::size_t> outside;
  double max_excess = 0;
  std::string max_excess_text;
  double ratio = 0;  // NaN when the smallest radius is 0
  std::string ratio_text;
};

// What the caller gave wrong (points, circle text): the public side throws circles::Error.
struct Refused : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
// A program's own error, or why it cannot read the points: circles::MethodError.
struct MethodFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The points, exact, as the judge holds them; built point by point, or from decimal text.
class Points {
 public:
  explicit Points(std::size_t count);
  ~Points();
  Points(const Points&) = delete;
  Points& operator=(const Points&) = delete;

  void add(std::int64_t x, std::int64_t y);
  void add(double x, double y);                      // throws Refused when not finite
  void add(std::string_view x, std::string_view y);  // throws Refused when not a decimal number

  // The finished set; throws Refused when there are no points.
  const PointSet& set();

 private:
  struct Set;
  std::unique_ptr<Set> set_;
  std::size_t count_ = 0;
  bool finished_ = false;
};

std::vector<std::size_t> hull(Points& points);
CircleFigures smallest(Points& points);
VerdictFigures check(Points& points, std::string_view circle);
std::string run_method(std::string_view name, Points& points);
std::vector<std::string> method_names();

}  // namespace circles::bridge
