// Point files and circle files: the points of the common format read exactly, the point file
// that every program reads written back, and the three numbers of a circle file.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "circles/numbers/numbers.h"
#include "threads.h"

namespace circles {

// Told now and then how far a long step has come: a fraction, or < 0 when unknown.
using ProgressTick = std::function<void(double)>;

// Coordinates are integers: the values times 10^scale. While every one lies within 2^53 they are
// held as doubles, exact, which CGAL's filtered predicates decide as they are; else all as GMP integers.
struct PointSet {
  std::vector<double> x, y;             // when native
  std::vector<mpz_class> big_x, big_y;  // when not
  bool native = true;
  int scale = 4;                    // at least 4 decimals, so the rounding margin is on the grid
  bool integers = true;             // every coordinate a whole number
  bool fit_int32 = true;            // ... and within signed 32 bits
  bool within_wrap_reach = true;    // every coordinate within the 80-bit range wrapcircle reads
  std::vector<long> lines;          // the line each point starts on
  long data_after_points_line = 0;  // where text goes on after the last counted point; 0: nothing does
  // The file read when its bytes are exactly what point_file_text writes, so that the programs
  // may get a copy of it; what identifies it tells whether it changed since. Path empty: none.
  struct Source {
    std::string path;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Source&) const = default;
  } source;
  size_t size() const { return lines.size(); }
  mpz_class exact_x(size_t i) const { return native ? mpz_class(x[i]) : big_x[i]; }
  mpz_class exact_y(size_t i) const { return native ? mpz_class(y[i]) : big_y[i]; }
  // The value in input units, rounded to a double.
  double value_x(size_t i) const;
  double value_y(size_t i) const;
};

// Builds a point set value by value: natively, as doubles on a grid of at least 10^4 that grows to
// a value's decimals, while every value fits within 2^53 with a margin for rounding; else all as
// GMP integers. `finish` puts them on one grid and completes the set.
struct PointSetBuilder {
  PointSet points;
  int grid = 4;
  double largest = 0;       // the largest magnitude held natively
  std::vector<int> scales;  // once not native: each coordinate's own decimals, until the grid is known
  // value on `axis` (0: x, 1: y); where `plain`, `digits` holds value's digits as they fit.
  void add(int axis, const Decimal& value, bool plain = false, int64_t digits = 0);
  void finish();

 private:
  void to_big();
  bool add_native(int axis, int64_t digits, int scale);
};

// Common format: the count, then x y per point; integers or reals; any line ends. Or rows, as
// spreadsheets and GIS tools export them: x and y separated by a comma, a semicolon, a tab or
// blanks, an optional header line of column names, '#' comment lines, an optional count line.
// `columns` ("X,Y": names of the header or numbers from 1) picks the two where rows hold more.
// Throws std::runtime_error("NAME: line N: what is wrong").
PointSet parse_points(std::string_view text, const std::string& name, const std::string& columns = "");
// The points of `source` in blocks, never whole; a large regular file in chunks on
// options.threads threads, the same points at any count. `written_form`: whether the bytes are
// exactly what point_file_text writes of the points.
PointSet read_points(common::ByteSource& source, const std::string& name, const common::RunOptions& options,
                     const ProgressTick& tick, bool& written_form, const std::string& columns = "");
// The same of a file; "-" is standard input. The one-thread run by default.
PointSet read_point_file(const std::string& path, const common::RunOptions& options = {}, const ProgressTick& tick = {},
                         const std::string& columns = "");
const char* const standard_input_name = "standard input";
// The whole file, or std::runtime_error("PATH: cannot open: ...").
std::string read_whole_file(const std::string& path);
// The points as a point file every program reads: CR LF line ends, exact decimals.
std::string point_file_text(const PointSet& points);
// The same written to a file (a copy of points.source when it is still as read); false when it cannot be.
bool write_point_file(const PointSet& points, const std::string& path);
double to_double(const mpz_class& scaled, int scale);
// What identifies the file at `path` that has this status.
PointSet::Source source_of(const std::string& path, const struct stat& status);

struct WrittenCircle {
  Decimal x, y, r;
  std::string text[3];  // the three numbers as written
};
// The three numbers of a circle file, "x y r", its line end removed.
bool parse_circle_text(const std::string& text, WrittenCircle& out);
// A circle file as any program writes it or a user types it: three numbers separated by
// blanks, trailing zeros optional, any line end. Throws std::runtime_error("NAME: what is wrong").
WrittenCircle parse_circle_file(std::string_view text, const std::string& name);

// Work over [0, n) split into contiguous parts, a thread each. Each caller combines the parts'
// results in part order, so that any number of parts gives what one part over [0, n) gives.
// As many parts as `threads` asks, one below a size where starting threads would cost more than
// they save.
inline unsigned part_count(size_t n, unsigned threads) { return n < (size_t{1} << 18) ? 1 : std::max(1u, threads); }
// f(part, begin, end) for every part, part 0 in the calling thread; the first exception of a
// part is rethrown once all have ended.
template <typename F>
void in_parts(size_t n, unsigned parts, F f) {
  common::for_each_range(parts, 0, static_cast<std::int64_t>(n),
                         [&](unsigned part, std::int64_t begin, std::int64_t end) {
                           f(part, static_cast<size_t>(begin), static_cast<size_t>(end));
                         });
}

}  // namespace circles
