// farcircle: a far pair by seven farthest-point passes, then the circle on the
// pair or the circle through three points.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64,
              "farcircle computes in the x87 80-bit extended format");

inline constexpr const char* point_file_name = "circle.inp";
inline constexpr const char* circle_file_name = "circle.out";

// A failure that ends the run: "farcircle: FILE: line N: what" (line 0: no line).
struct RunError {
  std::string file;
  int line;
  std::string what;
};

// Program state, shared by the passes.
extern int32_t num;
extern std::vector<int32_t> x, y;
extern long double amax;
extern long double xmax3, ymax3;  // found by passes 1 and 2, and by pass 6
extern long double xmax, ymax;    // first end of the current pair
extern long double xmax1, ymax1;  // second end of the current pair
extern long double xmax2, ymax2;  // the point farthest from the centre
extern long double xsr, ysr;      // centre of the circle
extern long double w;             // 0: circle on the pair; 1: circle through three points
extern long double t13, t23, R;

// reader.cpp: integer tokens of the point file, read in large blocks.
void open_point_file(const char* name);
bool read_integer(int32_t& value);  // false at the end of the file
int current_line();  // the line of the last token read
void close_point_file();

// farthest_pair.cpp
void read_points();
long double distance(long double px, long double py, long double qx, long double qy);
void farthest_pass(const long double& rx, const long double& ry, int32_t first, long double& maximum,
                   long double& tx, long double& ty);
void find_far_pair();

// circle_decision.cpp
void three_point_circle();
void decide_and_write_circle();

// number_text.cpp
std::string number_text(long double value);
