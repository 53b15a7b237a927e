// wrapcircle: real points, the hull by gift wrapping up one side and down the
// other, then the angle method for the smallest enclosing circle.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "run_error.h"
#include "threads.h"

namespace wrapcircle {

static_assert(std::numeric_limits<long double>::digits == 64, "wrapcircle computes in the x87 80-bit extended format");

inline constexpr const char* program_name = "wrapcircle";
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

// The point list without the padding of a long double (16 bytes for its 10):
// each coordinate's 10 bytes of the 80-bit format, copied in and out, so every
// value comes back exactly as it went in.
class PointTable {
 public:
  ExtPoint operator[](std::size_t i) const {
    ExtPoint p;
    std::memcpy(&p.x, packed_[i].x, value_bytes);
    std::memcpy(&p.y, packed_[i].y, value_bytes);
    return p;
  }
  std::size_t size() const { return packed_.size(); }
  void reserve(std::size_t n) { packed_.reserve(n); }
  void resize(std::size_t n) { packed_.resize(n); }
  void push_back(const ExtPoint& p) {
    Packed q;
    std::memcpy(q.x, &p.x, value_bytes);
    std::memcpy(q.y, &p.y, value_bytes);
    packed_.push_back(q);
  }
  void append(const PointTable& from, std::size_t count) {
    packed_.insert(packed_.end(), from.packed_.begin(), from.packed_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  void set(std::size_t i, const ExtPoint& p) {
    std::memcpy(packed_[i].x, &p.x, value_bytes);
    std::memcpy(packed_[i].y, &p.y, value_bytes);
  }

 private:
  static constexpr std::size_t value_bytes = 10;  // sign, exponent, 64-bit significand
  struct Packed {
    unsigned char x[value_bytes], y[value_bytes];
  };
  std::vector<Packed> packed_;
};
static_assert(sizeof(long double) >= 10 && std::numeric_limits<long double>::max_exponent == 16384,
              "the table holds the 80-bit format's 10 bytes");

inline bool same_point(const ExtPoint& a, const ExtPoint& b) { return a.x == b.x && a.y == b.y; }

// The state of one run, made afresh for each. Lists are indexed from 1
// (entry 0 is unused), so positions are file order counted from 1.
struct WrapState {
  common::RunOptions options;  // how many threads the reading and the wrap's passes may use
  PointTable points;
  std::int32_t point_count = 0;
  ExtPoint lowest{0, 0}, highest{0, 0};
  std::int32_t lowest_index = 0, highest_index = 0;
  std::vector<std::int32_t> hull;
  std::int32_t hull_count = 0;
  long double circle_x = 0, circle_y = 0, circle_r = 0;
};

// core.cpp: the whole run, the text of the circle file or the error that ended
// it. With more than one thread in `options`, a large regular file is read on
// that many, and the wrap's passes over many points share them; every byte of
// the outcome stays the same.
common::RunOutcome run_wrapcircle(common::ByteSource& input, const common::RunOptions& options = {});

// failure.cpp: every failure is a message of two lines on standard output
// and exit status 1: "wrapcircle: FILE[: line N]: WHAT", then the text. The
// routines below throw it as a common::RunError; run_wrapcircle returns it.
// Line 0: the message names no line.
common::RunError failure(const char* file, std::int64_t line, const std::string& what, const std::string& text);
common::RunError io_error(const char* file, std::int64_t line, int code);
common::RunError run_time_error(int code, const char* text);
int io_error_code(int error_number, bool writing);  // errno -> the program's I/O error code
std::string io_error_text(int code);                // "Invalid numeric input" ...
void check_arithmetic();                            // throws on an overflow, a zero divide or an invalid operation

// reader.cpp: the count and the coordinates. A real in the short form that
// most files hold ([sign] digits [. digits], at most 19 digits, ending inside
// the block) is read with a pointer; the count and every other token are
// scanned byte by byte by the scanners below, so a token of any length costs no
// memory beyond a bounded digit buffer.
enum class CountState { start, after_sign, digits, malformed };

struct CountScan {
  CountState state = CountState::start;
  bool negative = false;
  std::int64_t magnitude = 0;  // saturates just above the 32-bit range
};
void scan_count_byte(CountScan& scan, unsigned char byte);
bool finish_count(const CountScan& scan, std::int32_t& value);  // false: malformed

enum class RealState {
  start,
  after_sign,
  integer_digits,
  bare_point,  // a point with no digit before it
  fraction,    // after the point, with a digit before it or after it
  after_e,
  exponent_sign,
  exponent_digits,
  malformed,
};

struct RealScan {
  RealState state = RealState::start;
  bool negative = false;
  long double value = 0;             // all digits, the point ignored, as value * 10 + digit
  std::int64_t fraction_digits = 0;  // digits after the point
  bool exponent_negative = false;
  std::int64_t exponent = 0;           // saturates
  std::string significant;             // digits from the first non-zero one, at most a bounded number
  std::int64_t significant_count = 0;  // all of them, kept or not
  bool dropped_non_zero = false;       // a non-zero digit beyond the kept ones
};
void scan_real_byte(RealScan& scan, unsigned char byte);
bool finish_real(const RealScan& scan, long double& value);  // false: malformed or beyond range

void read_points(WrapState& st, common::ByteSource& input);
// The same points, extremes and error, the file read in chunks on st.options.threads threads.
void read_points_in_chunks(WrapState& st, common::ByteSource& input);

// hull.cpp
// The threads a step over `items` points or hull candidates takes: those of
// the run where the work is large enough to pay for them, else one.
unsigned threads_for(const WrapState& st, std::size_t items);

// The positions in [begin, end) that `keep` holds, in order, found in ranges
// on `parts` threads: each range's in its order, the ranges in theirs.
template <typename Keep>
std::vector<std::int32_t> positions_where(unsigned parts, std::int64_t begin, std::int64_t end, Keep keep) {
  std::vector<std::vector<std::int32_t>> found(parts);
  common::for_each_range(parts, begin, end, [&](unsigned index, std::int64_t from, std::int64_t to) {
    std::vector<std::int32_t> own;  // apart from the other ranges' while it grows
    for (std::int64_t i = from; i < to; ++i)
      if (keep(i)) own.push_back(static_cast<std::int32_t>(i));
    found[index] = std::move(own);
  });
  if (parts == 1) return std::move(found[0]);
  std::size_t size = 0;
  for (const std::vector<std::int32_t>& own : found) size += own.size();
  std::vector<std::int32_t> all;
  all.reserve(size);
  for (std::vector<std::int32_t>& own : found) {
    all.insert(all.end(), own.begin(), own.end());
    own = {};
  }
  return all;
}
long double up_cosine(const ExtPoint& c, const ExtPoint& p);
long double down_cosine(const ExtPoint& c, const ExtPoint& p);
void wrap_hull(WrapState& st);          // the sector wrap where it applies, else the literal one
void wrap_hull_literal(WrapState& st);  // every step scans every point
// The literal wrap, or false after `steps` steps (the list then means nothing); -1: no limit.
bool wrap_hull_literal_within(WrapState& st, std::int64_t steps);
bool thin_sliver(const WrapState& st);  // the points lie within a nearly horizontal strip
// One chain's steps as both wraps add them to the list: a step in the same
// direction as the one before replaces the vertex in between; the first step
// of a chain always adds one. Inline: it runs once per step of either wrap.
struct ChainSteps {
  long double prev_cos = -1;
  bool first_step = true;

  void take(WrapState& st, std::int32_t index, long double cosine) {
    if (first_step || cosine != prev_cos) {
      st.hull.push_back(index);
      ++st.hull_count;
    } else {
      st.hull[st.hull_count] = index;
    }
    first_step = false;
    prev_cos = cosine;
  }
};
// sector_wrap.cpp: the same list as wrap_hull_literal, each step looking only
// at the points in the sectors around an inner point that can win it; or false
// (nothing done) where the coordinates leave the proof of that shortcut.
bool wrap_hull_by_sectors(WrapState& st);
bool hull_holds_every_point(const WrapState& st);  // the self-check after the wrap

// circle.cpp
long double cos_at(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c);
void circumcircle(WrapState& st, const ExtPoint& a, const ExtPoint& b, const ExtPoint& c);
// The vertex search: `pruned`, the run's, skips the entries that bounds in
// doubles prove cannot win and picks the same as `literal`, which scans every
// hull entry with cos_at.
enum class VertexSearch { literal, pruned };
struct VertexChoice {
  long double max_cos = -1;
  ExtPoint r{0, 0};
};
struct SideDistances {  // kept between searches: only one end of the side moves
  PointTable hull;      // the points of the hull entries in list order, gathered at the first search
  ExtPoint p{0, 0}, q{0, 0};
  bool measured_p = false, measured_q = false;
  std::vector<double> to_p, to_q;
  std::vector<std::int32_t> survivors;
};
bool pruned_search_applies(const WrapState& st);  // every hull coordinate 0 or within [2^-4000, 2^200]
// The pruned search, where pruned_search_applies; else find_circle falls back on the literal one.
VertexChoice search_vertices(const WrapState& st, const ExtPoint& p, const ExtPoint& q, SideDistances& d);
VertexChoice search_vertices_literal(const WrapState& st, const ExtPoint& p, const ExtPoint& q);
void find_circle(WrapState& st, VertexSearch search = VertexSearch::pruned);
std::string write_circle(const WrapState& st);  // the circle file's text; main writes it

// number_text.cpp: three decimals, halves away from zero, "-" on the sign bit.
std::string number_text(long double value);

}  // namespace wrapcircle
