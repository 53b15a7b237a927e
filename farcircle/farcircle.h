// farcircle: a far pair by seven farthest-point passes, then the circle on the
// pair or the circle through three points.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "quote.h"
#include "run_error.h"
#include "threads.h"

namespace farcircle {

static_assert(std::numeric_limits<long double>::digits == 64, "farcircle computes in the x87 80-bit extended format");

inline constexpr const char* program_name = "farcircle";
inline constexpr const char* point_file_name = "circle.inp";
inline constexpr const char* circle_file_name = "circle.out";

using common::file_error;

// The state of one run, shared by the passes; made afresh for each run.
struct FarState {
  std::int32_t num = 0;
  std::vector<std::int32_t> x, y;
  long double amax = 0;
  double amax_square = 0;            // the rounded sum of squares whose root is amax
  long double xmax3 = 0, ymax3 = 0;  // found by passes 1 and 2, and by pass 6
  long double xmax = 0, ymax = 0;    // first end of the current pair
  long double xmax1 = 0, ymax1 = 0;  // second end of the current pair
  long double xmax2 = 0, ymax2 = 0;  // the point farthest from the centre
  long double xsr = 0, ysr = 0;      // centre of the circle
  long double w = 0;                 // 0: circle on the pair; 1: circle through three points
  long double t13 = 0, t23 = 0, R = 0;
  common::RunOptions options;  // how many threads the reading and the passes may use
};

// reader.cpp: integer tokens of the point file. Line ends are counted at LF;
// failures are thrown as common::RunError or common::ReadFailure.
struct PointReader {
  explicit PointReader(common::ByteSource& source) : blocks(source, true) {}
  // One chunk of the file, cut after a blank and before any Ctrl-Z.
  explicit PointReader(std::string_view chunk) : blocks(chunk) {}

  // False at the end of the file. A decimal token or a lone 0 that ends inside
  // the block is read with a pointer; any other goes to read_integer_literal.
  bool read_integer(std::int32_t& value);
  // The same tokens, taken byte by byte: what read_integer falls back on.
  bool read_integer_literal(std::int32_t& value);

  std::int64_t line_ends() const { return blocks.line - 1; }  // passed over so far

  common::BlockReader blocks;
  std::int64_t token_line = 1;  // where the last token started: end-of-file errors point there

 private:
  // The first bytes of the current token, enough to tell whether a message must shorten it.
  std::array<char, common::quote_limit + 1> shown_{};
  std::size_t shown_size_ = 0;

  void skip_blanks();
  void take(int c);
  [[noreturn]] void fail_token(const char* what);
};

void read_points(FarState& st, common::ByteSource& input);
// The same points and the same error, the file parsed in chunks on st.options.threads threads.
void read_points_in_chunks(FarState& st, common::ByteSource& input);

// farthest_pair.cpp
double rounded_square_sum(long double px, long double py, long double qx, long double qy);
long double distance(long double px, long double py, long double qx, long double qy);
// Whether the reference stays where it is or moves to each point that replaces (pass 2).
enum class Reference { fixed, follows };
// The farthest-point pass from the reference over the points from `first` on,
// on the rounded sums of squares: `maximum` is the sum whose root the pass
// with a root at every point (farthest_pass_literal, farcircle_testing.h)
// would hold, and the same points replace. A pass from a fixed reference is
// split over st.options.threads threads when there are enough points.
void farthest_pass(const FarState& st, long double rx, long double ry, std::int32_t first, double& maximum,
                   long double& tx, long double& ty, Reference reference);
void find_far_pair(FarState& st);

// circle_decision.cpp
void three_point_circle(FarState& st);
std::string decide_circle(FarState& st);  // passes 5 to 7; the circle file's text

// number_text.cpp
std::string number_text(long double value);

// core.cpp: one run from the point file's bytes to the circle file's text or an error.
// With more than one thread in `options`, a large regular file is parsed and
// passed over on that many; every byte of the outcome stays the same.
common::RunOutcome run_farcircle(common::ByteSource& input, const common::RunOptions& options = {});

}  // namespace farcircle
