/*
 * Reads the command line and carries out one of four jobs: run one program, generate points, check
 * one circle, or, without a subcommand, run the programs on a point file and print a table. The
 * table and the check share one path: read the points, find hull and smallest circle, judge, draw
 * the picture, then print text or JSON. Each job returns its exit status up to main instead of
 * exiting, so that local clean-up runs and finish_output can still turn a lost output into a
 * failure.
 */
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "circles.h"

namespace {

const char synopsis[] =
    "usage: circles FILE [--json] [--svg OUT.svg] [--bin DIR] [--only NAME[,NAME]] [--timeout SECONDS]\n"
    "       circles check POINTS CIRCLE [--json] [--svg OUT.svg]\n"
    "       circles gen [--count N] [--shape SHAPE] [--range R] [--decimals D] [--lf] [--seed S] [--out FILE]\n"
    "       circles run [--bin DIR] NAME [DIR]\n"
    "       circles --help | circles check --help | circles gen --help | circles --version\n";

// Prints the message with the synopsis and returns 2 for the caller to hand on as the exit status.
int usage_error(const std::string& what) {
  fprintf(stderr, "circles: %s\n%s", what.c_str(), synopsis);
  return 2;
}

// Callers read errno right after false. A failed write may leave a partial file behind.
bool write_file(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered bytes may fail only at fclose, so its result counts too. It comes first in the
  // condition so that the file is closed even after a short write.
  return fclose(file) == 0 && written;
}

// A failed write of standard output is reported once, at the end (finish_output).
void write_stdout(const std::string& text) { fwrite(text.data(), 1, text.size(), stdout); }

// What a subcommand printed must reach its reader: a full disk (or a pipe whose
// reader left, where SIGPIPE is ignored) fails the run with `failure`.
int finish_output(int status, int failure) {
  // The flush may succeed although an earlier write failed; ferror remembers that one.
  const bool failed = fflush(stdout) != 0 || ferror(stdout) != 0;
  // Saved now because fclose may change errno.
  const int error = errno;
  if (fclose(stdout) != 0 || failed) {
    fprintf(stderr, "circles: standard output: %s\n", strerror(failed ? error : errno));
    // A status that already tells of a failure is kept; only 0 is replaced.
    return status == 0 ? failure : status;
  }
  return status;
}

// An empty string or list means the option was not given, and an empty `only` selects every
// program. The command line accepts a timeout from 1 up, so 0 can only mean that none was set.
struct TableOptions {
  std::string file, svg_path, bin_dir;
  std::vector<std::string> only;
  bool json = false;
  int timeout = 0;
};

struct CheckOptions {
  std::string points, circle, svg_path;
  bool json = false;
};

// The text is complete before the output file is opened, so refused options leave an existing file
// as it was. They give 2, a failed write 1.
int generate(const GenOptions& options, const std::string& out) {
  std::string text;
  try {
    text = generate_points(options);
  } catch (const std::invalid_argument& error) {
    return usage_error(error.what());
  }
  if (out.empty()) {
    write_stdout(text);
  } else if (!write_file(out, text)) {
    fprintf(stderr, "circles: %s: cannot write: %s\n", out.c_str(), strerror(errno));
    return 1;
  }
  return 0;
}

// Writes the picture when one is asked for; false (with the message printed) when it cannot.
bool draw(Report& report, const std::string& svg_path) {
  if (svg_path.empty()) return true;
  if (!write_file(svg_path, svg_text(report))) {
    fprintf(stderr, "circles: %s: cannot write the picture: %s\n", svg_path.c_str(), strerror(errno));
    return false;
  }
  // Set only after the picture is written, so the report never names one that failed.
  report.svg_path = svg_path;
  return true;
}

// What every report starts from: the file, its points, their hull and the smallest circle.
Report report_on(const PointSet& points, const std::string& file) {
  // The report keeps a pointer to the points, so the caller's PointSet must outlive it. The hull
  // is found first because the smallest circle is computed from it.
  Report report;
  report.file = file == "-" ? standard_input_name : file;
  report.points = &points;
  report.hull = convex_hull(points);
  report.smallest = smallest_circle(points, report.hull);
  return report;
}

// The status is 1 when the points cannot be read or copied, or the picture cannot be written. A
// program that fails or gives a wrong circle shows in the report but does not change the status.
int table(const TableOptions& options) {
  PointSet points;
  try {
    points = read_point_file(options.file);
  } catch (const std::runtime_error& error) {
    fprintf(stderr, "circles: %s\n", error.what());
    return 1;
  }
  Report report = report_on(points, options.file);
  // Written once, in blocks; each program gets a copy.
  std::string folder_path = (std::filesystem::temp_directory_path() / "circles-points-XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder_path names the real folder only after this call.
  if (!mkdtemp(folder_path.data())) {
    fprintf(stderr, "circles: cannot make a temporary directory: %s\n", strerror(errno));
    return 1;
  }
  // Removes the folder on every return from here on. It is set up only once the folder exists, and
  // it takes an error code because a destructor must not throw.
  struct Removed {
    std::string path;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removed{folder_path};
  const std::string point_path = folder_path + "/points.txt";
  if (!write_point_file(points, point_path)) {
    fprintf(stderr, "circles: %s: cannot write the points for the programs: %s\n", point_path.c_str(), strerror(errno));
    return 1;
  }
  for (const Method& method : methods) {
    if (!options.only.empty() &&
        std::find(options.only.begin(), options.only.end(), method.name) == options.only.end()) {
      continue;
    }
    // A run that did not end well is not judged but still joins the report, so its failure can be
    // shown.
    MethodRun run = run_method(method, points, point_path, program_path(method, options.bin_dir), options.timeout);
    if (run.status == MethodRun::ok) run.verdict = judge_circle(points, report.hull, run.circle, report.smallest);
    report.runs.push_back(std::move(run));
  }
  // A failed picture does not hold back the table: it is printed all the same and the status
  // becomes 1.
  const int status = draw(report, options.svg_path) ? 0 : 1;
  write_stdout(options.json ? json_text(report) : table_text(report));
  return status;
}

// 0: every point inside the circle's margin; 1: some outside; 2: the input is wrong.
int check(const CheckOptions& options) {
  PointSet points;
  WrittenCircle circle;
  const std::string circle_name = options.circle == "-" ? standard_input_name : options.circle;
  try {
    // Both files are read before any work starts, and a fault in either gives 2, which keeps 1 for
    // a point outside.
    points = read_point_file(options.points);
    circle = parse_circle_file(read_whole_file(options.circle), circle_name);
  } catch (const std::runtime_error& error) {
    fprintf(stderr, "circles: %s\n", error.what());
    return 2;
  }
  Report report = report_on(points, options.points);
  // Presents the circle file as if it were a program's result, so that it fits the same report.
  // The run points at this local, which must therefore live until the text is printed.
  const Method written{circle_name.c_str(), "", "", programs::Numbers::reals, "", methods[0].colour};
  MethodRun run;
  run.method = &written;
  run.status = MethodRun::ok;
  run.circle = circle;
  run.circle_text = circle.text[0] + " " + circle.text[1] + " " + circle.text[2];
  run.verdict = judge_circle(points, report.hull, circle, report.smallest);
  report.runs.push_back(std::move(run));
  // Unlike the table, the check prints nothing after a failed picture.
  if (!draw(report, options.svg_path)) return 2;
  write_stdout(options.json ? check_json(report) : check_text(report));
  return report.runs.front().verdict.outside.empty() ? 0 : 1;
}

}  // namespace

// "run" is taken out before the parser is built, so the options after it, --help included, reach
// run_program unread, with "run" itself as the first argument.
int main(int argc, char** argv) {
  // First of all, so that the program gets the process as circles got it.
  if (argc > 1 && std::string_view(argv[1]) == "run") return finish_output(run_program(argc - 1, argv + 1), 125);
  CLI::App app{"Runs the four circle programs on a point file and judges each circle exactly.", "circles"};
  app.set_version_flag("--version", "circles " CIRCLES_VERSION);
  app.footer(
      "Point files: the count, then x y per point; integers or reals; CR LF or LF.\n"
      "circles run NAME [DIR] runs one program in DIR; see circles run --help.\n"
      "See circles(1).");

  // The parser keeps references to these fields and fills them during parse, so they must stay in
  // place until then. Fields of options not given keep their defaults.
  TableOptions table_options;
  // Not marked as required, since check and gen do without it; its absence is caught at the end of
  // main.
  app.add_option("FILE", table_options.file, "the point file; - reads standard input");
  app.add_flag("--json", table_options.json, "print JSON instead of the table");
  app.add_option("--svg", table_options.svg_path, "draw the points and the circles into OUT.svg")->type_name("OUT.svg");
  app.add_option("--bin", table_options.bin_dir, "run DIR/NAME/NAME or DIR/NAME instead of the programs beside circles")
      ->type_name("DIR");
  // Taken from the method table, so a new method is accepted by --only without a change here.
  std::vector<std::string> names;
  for (const Method& method : methods) names.push_back(method.name);
  app.add_option("--only", table_options.only, "run just these programs")
      ->delimiter(',')
      ->type_name("NAME[,NAME]")
      ->check(CLI::IsMember(names));
  app.add_option("--timeout", table_options.timeout, "stop a program after this many seconds")
      ->type_name("SECONDS")
      ->check(CLI::Range(1, 1000000));

  CheckOptions check_options;
  CLI::App* check_command = app.add_subcommand(
      "check", "judge a circle file against a point file, exactly (exit 0: encloses, 1: a point outside)");
  check_command->add_option("POINTS", check_options.points, "the point file; - reads standard input")->required();
  check_command->add_option("CIRCLE", check_options.circle, "the circle file: centre x, centre y, radius")->required();
  check_command->add_flag("--json", check_options.json, "print JSON");
  check_command->add_option("--svg", check_options.svg_path, "draw the points, the circle and the smallest circle")
      ->type_name("OUT.svg");

  GenOptions gen_options;
  std::string gen_out;
  // Signed, so that a negative seed is accepted; the conversion below wraps it, and -1 becomes
  // 2^64 - 1.
  long long seed = 1;
  CLI::App* gen_command = app.add_subcommand("gen", "write a point file, the same for the same seed on every machine");
  gen_command->add_option("--count", gen_options.count, "number of points (1000)");
  gen_command->add_option("--shape", gen_options.shape, "square disk gauss cluster circle duplicates line (square)");
  gen_command->add_option("--range", gen_options.range, "coordinates within [-R, R] (1000)")->type_name("R");
  // The true limit is 18, set in generate_points; 19 to 99 pass here and are refused there with
  // its own message, also with status 2.
  gen_command->add_option("--decimals", gen_options.decimals, "decimals of each coordinate (0: integers)")
      ->type_name("D")
      ->check(CLI::Range(0, 99));
  gen_command->add_flag("--lf", gen_options.lf, "LF line ends instead of CR LF");
  gen_command->add_option("--seed", seed, "seed of the generator (1)")->type_name("S");
  gen_command->add_option("--out", gen_out, "write to FILE instead of standard output")->type_name("FILE");
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version too, with exit code 0; app.exit then prints their
    // text. Real errors go through usage_error, so they look like the others and give 2.
    if (error.get_exit_code() == 0) return finish_output(app.exit(error), 1);  // --help, --version
    return usage_error(error.what());
  }
  // A subcommand converts to true when it was on the command line, and at most one can be.
  if (*gen_command) {
    gen_options.seed = static_cast<uint64_t>(seed);
    return finish_output(generate(gen_options, gen_out), 1);
  }
  if (*check_command) return finish_output(check(check_options), 2);  // 1 would say a point lies outside
  if (table_options.file.empty()) return usage_error("no point file given");
  return finish_output(table(table_options), 1);
}
