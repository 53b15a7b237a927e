// streamcircle: reads the points one at a time, keeps their convex hull and a
// current circle, repairs the circle when a new hull vertex falls outside it,
// and writes the circle to CIRCLE.OUT.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

static_assert(std::numeric_limits<double>::digits == 53, "results depend on IEEE doubles");
static_assert(FLT_EVAL_METHOD == 0, "every double operation must round to double");

// Solver state, owned by the driver for the whole run.
extern std::int32_t* hull_x;     // capacity point_count; positions 0 .. hull_size - 1 are the hull
extern std::int32_t* hull_y;
extern std::int32_t hull_size;   // vertices counterclockwise once there are 3 or more
extern double centre_x;
extern double centre_y;
extern double radius_sq;         // square of the current radius

// Hull (counterclockwise, exact integer turn tests).
std::int32_t next_index(std::int32_t i);
// Position of (x, y) in the hull after the update, or -1 when no edge sees it.
std::int32_t insert_hull_point(std::int32_t x, std::int32_t y);

// Replaces the current circle after a new hull vertex was stored at position k.
void repair_circle(std::int32_t k);

// Doubles, each operation rounded in the written order; differences and sums
// of two coordinates are exact integers first.
double squared_distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
double squared_distance_from_centre(std::int32_t x, std::int32_t y);
void centre_at_midpoint(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);

// The circle file's number text: three decimals, taken from the value's
// 17-significant-digit form with ties away from zero.
std::string number_text(double value);

// Point file reader: free integer tokens read like "%d", in 64 KiB blocks.
// Failures other than the end of the file write their message to standard
// error and end the program with status 1.
void open_point_file();
// False when the file (or a Ctrl-Z) ends before the next integer starts.
bool read_integer(std::int32_t& value);
// "streamcircle: CIRCLE.INP: line N: what" on standard error, then status 1.
[[noreturn]] void input_error(const std::string& what);
void close_point_file();

// The whole run; returns the exit status.
int run_streamcircle();
