// wrapcircle: real points, the hull by gift wrapping up one side and down the
// other, then the angle method for the smallest enclosing circle.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64,
              "wrapcircle computes in the x87 80-bit extended format");

inline constexpr const char* point_file_name = "CIRCLE.INP";
inline constexpr const char* circle_file_name = "CIRCLE.OUT";

struct ExtPoint {
  long double x;
  long double y;
};

// 10^k, held exactly for k <= 27 (5^27 fits in the 64-bit significand).
constexpr long double power_of_ten(int k) {
  long double value = 1;
  for (int i = 0; i < k; ++i) value *= 10;
  return value;
}

inline bool same_point(const ExtPoint& a, const ExtPoint& b) { return a.x == b.x && a.y == b.y; }

// Program state. Lists are indexed from 1 (entry 0 is unused), so positions
// are file order counted from 1.
extern std::vector<ExtPoint> points;
extern int32_t point_count;
extern ExtPoint lowest, highest;
extern int32_t lowest_index, highest_index;
extern std::vector<int32_t> hull;
extern int32_t hull_count;
extern long double circle_x, circle_y, circle_r;

// failure.cpp: every failure prints two lines on standard output and ends the
// run with exit status 1: "wrapcircle: FILE[: line N]: WHAT", then the text.
[[noreturn]] void stop(const std::string& where, const std::string& text);
[[noreturn]] void stop_on_io_error(const char* file, int line, int code);  // line 0: none
int io_error_code(int error_number, bool writing);  // errno -> the program's I/O error code
std::string io_error_text(int code);                // "Invalid numeric input" ...
void check_arithmetic();  // stops on an overflow, a zero divide or an invalid operation

// reader.cpp: tokens are scanned byte by byte, so a token of any length costs
// no memory beyond a bounded digit buffer.
struct CountScan {
  int state = 0;  // 0 start, 1 after the sign, 2 in the digits, 3 malformed
  bool negative = false;
  int64_t magnitude = 0;  // saturates just above the 32-bit range
};
void scan_count_byte(CountScan& scan, unsigned char byte);
bool finish_count(const CountScan& scan, int32_t& value);  // false: malformed

struct RealScan {
  int state = 0;  // see scan_real_byte
  bool negative = false;
  long double value = 0;        // all digits, the point ignored, as value * 10 + digit
  int64_t fraction_digits = 0;  // digits after the point
  bool exponent_negative = false;
  int64_t exponent = 0;         // saturates
  std::string significant;      // digits from the first non-zero one, at most a bounded number
  int64_t significant_count = 0;  // all of them, kept or not
  bool dropped_non_zero = false;  // a non-zero digit beyond the kept ones
};
void scan_real_byte(RealScan& scan, unsigned char byte);
bool finish_real(const RealScan& scan, long double& value);  // false: malformed or beyond range

bool parse_count(const std::string& token, int32_t& value);
bool parse_real(const std::string& token, long double& value);
void read_points();

// hull.cpp
long double up_cosine(const ExtPoint& c, const ExtPoint& p);
long double down_cosine(const ExtPoint& c, const ExtPoint& p);
void wrap_hull();

// circle.cpp
long double cos_at(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c);
void circumcircle(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c);
void find_circle();
void write_circle();

// number_text.cpp: three decimals, halves away from zero, "-" on the sign bit.
std::string number_text(long double value);
