// streamcircle: reads the points one at a time, keeps their convex hull and a
// current circle, repairs the circle when a new hull vertex falls outside it,
// and gives the text of CIRCLE.OUT.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "byte_source.h"
#include "run_error.h"
#include "threads.h"

namespace streamcircle {

static_assert(std::numeric_limits<double>::digits == 53, "results depend on IEEE doubles");
static_assert(FLT_EVAL_METHOD == 0, "every double operation must round to double");

inline constexpr char point_file_name[] = "CIRCLE.INP";
inline constexpr char circle_file_name[] = "CIRCLE.OUT";

// The points offered so far that reach farthest in eight directions, and the
// polygon through them in that order. They lie in the hull, so a point
// strictly inside this polygon lies strictly inside the hull.
struct InnerPolygon {
  static constexpr int directions = 8;
  bool built = false;
  std::int32_t extreme_x[directions] = {};
  std::int32_t extreme_y[directions] = {};
  int size = 0;  // the extremes without repeats, closed by vertex 0 again
  std::int32_t x[directions + 1] = {};
  std::int32_t y[directions + 1] = {};
};

// The state of one run, made afresh for each.
struct StreamState {
  std::int32_t point_count = 0;
  std::int32_t points_read = 0;
  // Capacity point_count each, allocated once; positions 0 .. hull_size - 1 are the hull.
  std::unique_ptr<std::int32_t[]> hull_x;
  std::unique_ptr<std::int32_t[]> hull_y;
  std::int32_t hull_size = 0;  // vertices counterclockwise once there are 3 or more
  double centre_x = 0;
  double centre_y = 0;
  double radius_sq = 0;  // square of the current radius
  InnerPolygon inner;    // kept by insert_hull_point
};

// Hull (counterclockwise, exact integer turn tests).
std::int32_t next_index(const StreamState& st, std::int32_t i);
// Adds (x, y) to the hull: its position in the hull after the update, or -1
// when no edge sees it. The run's form once the hull has 3 or more vertices:
// it finds the seeing edges without looking at every edge.
std::int32_t insert_hull_point(StreamState& st, std::int32_t x, std::int32_t y);
// Whether (x, y) lies strictly inside the polygon, and so strictly inside the
// hull of any points that hold the polygon's corners: insert_hull_point then
// leaves everything as it was.
bool strictly_inside(const InnerPolygon& inner, std::int32_t x, std::int32_t y);
// The same result and hull from a walk over every edge, for a hull of any
// size: what the run uses while the hull is a segment, and what
// insert_hull_point falls back on.
std::int32_t insert_hull_point_literal(StreamState& st, std::int32_t x, std::int32_t y);
// Convex and counterclockwise, turns exact; a vertex on a straight angle is allowed.
bool hull_is_convex(const StreamState& st);

// Replaces the current circle after a new hull vertex was stored at position
// k. The run's form once the hull has 3 or more vertices: the same circle, bit
// for bit, as repair_circle_literal, from fewer dependent steps.
void repair_circle(StreamState& st, std::int32_t k);
// The same circle from plain scans of the vertices in hull order: what the run
// uses for the hull's first triangle.
void repair_circle_literal(StreamState& st, std::int32_t k);

// Doubles, each operation rounded in the written order; differences and sums
// of two coordinates are exact integers first.
double squared_distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
double squared_distance_from_centre(const StreamState& st, std::int32_t x, std::int32_t y);
void centre_at_midpoint(StreamState& st, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);

// The circle file's number text: three decimals, taken from the value's
// 17-significant-digit form with ties away from zero.
std::string number_text(double value);

using common::file_error;
using common::system_error;

// Point file reader: free integer tokens read like "%d", one block in memory.
// Bad tokens throw a common::RunError naming the line.
class PointReader {
 public:
  explicit PointReader(common::ByteSource& source);
  // One chunk of the file, cut after a blank and before any Ctrl-Z.
  explicit PointReader(std::string_view chunk) : blocks_(chunk) {}
  // False when the file (or a Ctrl-Z) ends before the next integer starts. A
  // good token that ends inside the block is taken with a bare pointer; any
  // other goes to read_integer_literal.
  bool read_integer(std::int32_t& value);
  // The same, byte by byte: across block ends, and quoting a bad token.
  bool read_integer_literal(std::int32_t& value);
  [[noreturn]] void fail(const std::string& what);
  std::int64_t line_ends() const { return blocks_.line - 1; }  // passed over so far

 private:
  int peek() { return blocks_.peek(); }
  void advance();
  bool skip_space();  // false at the end
  [[noreturn]] void token_error(std::string start);

  common::BlockReader blocks_;
  bool last_was_line_end_ = false;
};

// core.cpp: the whole run, the circle file's text or the error that ended it.
// With more than one thread in `options`, a large regular file is parsed in
// chunks on that many while the points flow to the hull in file order; every
// byte of the outcome stays the same.
common::RunOutcome run_streamcircle(common::ByteSource& input, const common::RunOptions& options = {});

}  // namespace streamcircle
