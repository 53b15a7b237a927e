// circles: runs the four circle programs on one point file, judges each written
// circle exactly against the smallest enclosing circle, and draws them.
#pragma once

#include <gmpxx.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "programs.h"
#include "runner.h"

// ---- exact decimals (decimal.cpp) ----

// value = digits / 10^scale, scale >= 0 and as small as the value allows.
struct Decimal {
  mpz_class digits;
  int scale = 0;
};

// A decimal token: optional sign, digits with an optional point, optional exponent.
// Returns nullptr when it is one, or what is wrong with it.
const char* parse_decimal(std::string_view token, Decimal& out);
const mpz_class& pow10(int n);
// The exact value of scaled / 10^scale, trailing zeros (and a bare point) dropped.
std::string decimal_text(const mpz_class& scaled, int scale);
// The nearest thousandth, halves away from zero, always three decimals.
std::string fixed3(const mpq_class& value);
// The same for the square root of a non-negative rational.
std::string sqrt_fixed3(const mpq_class& square);
// sqrt(square) - minus, exactly rounded to `decimals` places, halves away from zero.
std::string root_minus_text(const mpq_class& square, const mpq_class& minus, int decimals);
// Ten significant digits and a power of ten: "-1.234567890e+300".
std::string scientific_text(const Decimal& value);
// Numbers wider than this are shown in scientific form: a 64-bit integer with three decimals still fits.
inline constexpr size_t widest_number = 24;
// The number as it is, or in scientific form when it is wider than widest_number.
std::string fitted(const std::string& number);

// ---- point file (pointfile.cpp) ----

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

// Common format: the count, then x y per point; integers or reals; any line ends.
// Throws std::runtime_error("NAME: line N: what is wrong").
PointSet parse_points(std::string_view text, const std::string& name);
// "-" is standard input; read in blocks, never whole. A large regular file is read in blocks
// in threads (0: as many as the machine has, up to 8), the same points at any count.
PointSet read_point_file(const std::string& path, unsigned threads = 0);
const char* const standard_input_name = "standard input";
// The whole file, or std::runtime_error("PATH: cannot open: ...").
std::string read_whole_file(const std::string& path);
// The points as a point file every program reads: CR LF line ends, exact decimals.
std::string point_file_text(const PointSet& points);
// The same written to a file (a copy of points.source when it is still as read); false when it cannot be.
bool write_point_file(const PointSet& points, const std::string& path);
double to_double(const mpz_class& scaled, int scale);

// ---- exact geometry (hull.cpp, smallest.cpp) ----

// Indices of the hull vertices, counter-clockwise, no collinear or repeated vertex. The same at
// any number of threads (0: as many as the machine has, up to 8).
std::vector<size_t> convex_hull(const PointSet& points, unsigned threads = 0);

struct ExactCircle {
  mpq_class x, y, r2;  // centre and squared radius, in input units
};
ExactCircle smallest_circle(const PointSet& points, const std::vector<size_t>& hull);
// The same by CGAL's smallest circle of every hull vertex at once: the reference of the fast form.
ExactCircle smallest_circle_literal(const PointSet& points, const std::vector<size_t>& hull);

// ---- judging a written circle (judge.cpp) ----

struct WrittenCircle {
  Decimal x, y, r;
  std::string text[3];  // the three numbers as written
};
// The three numbers of a circle file, "x y r", its line end removed.
bool parse_circle_text(const std::string& text, WrittenCircle& out);
// A circle file as any program writes it or a user types it: three numbers separated by
// blanks, trailing zeros optional, any line end. Throws std::runtime_error("NAME: what is wrong").
WrittenCircle parse_circle_file(std::string_view text, const std::string& name);

struct Verdict {
  std::vector<size_t> outside;  // points beyond r + 0.0005 * (1 + sqrt 2)
  mpq_class farthest2;          // the largest squared distance of a point from the written centre
  mpq_class radius;             // the written radius
  mpq_class smallest2;          // the smallest radius squared
  double max_excess = 0;        // largest distance beyond r, 0 when none
  double ratio = 0;             // r over the smallest radius; < 0 when that is 0
};
// The points beyond the hull's reach are sought in threads (0: as many as the machine has, up to
// 8), the same verdict at any count.
Verdict judge_circle(const PointSet& points, const std::vector<size_t>& hull, const WrittenCircle& circle,
                     const ExactCircle& smallest, unsigned threads = 0);
// The same, finding the hull first.
Verdict judge_circle(const PointSet& points, const WrittenCircle& circle, const ExactCircle& smallest);
// The largest distance beyond the radius, 0 when none, exactly rounded to `decimals` places.
std::string excess_text(const Verdict& verdict, int decimals);
// The radius over the smallest one, exactly rounded; "" when either is not positive.
std::string ratio_text(const Verdict& verdict, int decimals);
// How far point i lies beyond the written radius (negative inside), exactly rounded.
std::string excess_of(const PointSet& points, const WrittenCircle& circle, size_t i, int decimals);

// Exact: is sqrt(d2) > r + a * (1 + sqrt 2)? All on one integer grid, a > 0.
bool beyond_margin(const mpz_class& d2, const mpz_class& r, const mpz_class& a);

// ---- running the programs (methods.cpp) ----

// The programs as programs.tsv lists them, in its order.
using Method = programs::Program;
inline constexpr std::span<const Method> methods{programs::all};

struct MethodRun {
  const Method* method = nullptr;
  enum Status { ok, skipped, failed } status = failed;
  std::string message;      // why skipped or failed: the program's own words when it has any
  std::string circle_text;  // the circle file as written, line end removed
  int exit_status = 0;
  int signal = 0;  // the signal that ended it, 0 when none
  double seconds = 0;
  WrittenCircle circle;
  Verdict verdict;
};

const Method* find_method(const std::string& name);
// "SIGSEGV"; "signal N" for a number without a name.
std::string signal_name(int signal);
// Where a program is: with --bin DIR, DIR/NAME/NAME (a build tree) or DIR/NAME (an installed
// PREFIX/libexec/circles); else in PREFIX/libexec/circles once this tool is installed in
// PREFIX/bin, or BUILD/NAME/NAME when this tool is BUILD/tools/circles/circles. The first that
// exists, else the one to name in the message.
std::string program_path(const Method& method, const std::string& bin_dir);

// ---- one program on the user's own files (run.cpp) ----

// circles run [--bin DIR] NAME [DIR], from the arguments after "run": becomes the program,
// started in DIR. Returns only when it does not: 0 after --help, 125 for a wrong command line
// or a DIR it cannot enter, 126 when the program cannot be started, 127 when it is not there.
int run_program(int argc, char** argv);
// point_path: the points as point_file_text writes them, copied in as the program's point file.
// The program's process group and scratch directory are registered with `interruption`.
MethodRun run_method(const Method& method, const PointSet& points, const std::string& point_path,
                     const std::string& program, double timeout_seconds, Interruption* interruption);

// ---- output (report.cpp, svg.cpp) ----

struct Report {
  std::string file;
  const PointSet* points = nullptr;
  std::vector<size_t> hull;
  ExactCircle smallest;
  std::vector<MethodRun> runs;
  std::string svg_path;
};
// The heading, the table and, with `legend`, what its columns mean.
std::string table_text(const Report& report, bool legend = true);
// A header row and one row per program, fields separated by `separator` (',': CSV, quoted
// where needed; '\t': TSV, without tabs or line ends inside a field).
std::string rows_text(const Report& report, char separator);
std::string json_text(const Report& report);
std::string svg_text(const Report& report);
// circles check: the one circle of report.runs, judged.
std::string check_text(const Report& report);
std::string check_json(const Report& report);
// "1 point", "2 points"
std::string count_of(size_t count, const char* one, const char* many);

// ---- generator (gen.cpp) ----

struct GenOptions {
  long long count = 1000;
  std::string shape = "square";
  long long range = 1000;  // coordinates within [-range, range]
  int decimals = 0;        // 0: integers
  bool lf = false;         // LF line ends instead of CR LF
  uint64_t seed = 1;
};
extern const char* const shape_names[7];
// Throws std::invalid_argument for an unknown shape or a range out of reach.
std::string generate_points(const GenOptions& options);

// ---- progress on standard error, when it is a terminal, for steps that take more than a second ----

struct Progress {
  std::string what;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_shown{};
  bool shown = false;
};
void progress_tick(Progress& progress, double fraction);  // fraction < 0: unknown
void progress_done(Progress& progress);
// Ends an unfinished progress line with a line end, and shows no progress after it.
void end_progress_line();

// ---- the end on a signal (interrupt.cpp) ----

// Made first in main, before any other thread: blocks SIGINT, SIGTERM and SIGHUP in
// every thread and waits for them in a thread of its own. On the first it undoes the
// interruption (the running program's process group, the scratch directories), ends
// the progress line and exits with 128 + the signal number. Once destroyed, the run
// ends as it is.
class SignalWatch {
 public:
  explicit SignalWatch(Interruption& interruption);
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch();

 private:
  void watch();
  Interruption& interruption_;
  int signals_ = -1, finished_ = -1;
  std::thread watcher_;
};
