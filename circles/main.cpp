/*
 * Runs the circles command line: it judges point files against the circle programs, checks one
 * written circle against a point file, or generates points, while `run` is handed over before
 * anything else is set up. main declares the options, checked_arguments vets the words and
 * rewrites them for CLI11, and the parsed text is turned into numbers only afterwards, so that a
 * bad value gets a message of its own. For point files, table() takes each file through
 * judge_file, which loads the points, builds a Report with hull and smallest circle, adds one run
 * per program and draws the picture. check() fills the same Report with a single made-up run. A
 * wrong command line travels as a UsageError to main and ends with status 2; other outcomes come
 * back as statuses through finish_output, which has the last word on standard output.
 */
#include <sys/prctl.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "circles/gen/gen.h"
#include "circles/run/run.h"
#include "threads.h"

using namespace circles;

namespace {

// A wrong command line: said in one line, with the help to read. `command` is the
// subcommand whose help applies ("" for circles itself).
struct UsageError : std::runtime_error {
  std::string command;
  // This is a runtime_error, so a handler for that type catches it as well. Throw it outside such
  // try blocks, as table() and check() do with their option checks; otherwise it is printed as a
  // file's failure and never reaches main, which adds the help hint and exits with 2.
  UsageError(const std::string& what, std::string subcommand = "")
      : std::runtime_error(what), command(std::move(subcommand)) {}
};

int usage_error(const UsageError& error) {
  const std::string help = error.command.empty() ? "circles --help" : "circles " + error.command + " --help";
  fprintf(stderr, "circles: %s\nTry '%s'.\n", error.what(), help.c_str());
  return 2;
}

std::string version_text();

// Checks the words of the command line against the options that `app` and its subcommands
// declare, says the first fault in plain words, and hands CLI11 each option with its value
// as one word (--svg=-), so a value that starts with '-' is never taken for an option.
std::vector<std::string> checked_arguments(const CLI::App& app, int argc, char** argv) {
  // The program's own name stays in front, because the result is passed to CLI11 in place of argv.
  std::vector<std::string> words{argv[0]};
  const CLI::App* command = &app;
  std::string command_name;
  size_t positionals = 0;
  bool options_ended = false, help_asked = false;
  // Captures `command` by reference, so after a subcommand is recognised the same call lists that
  // subcommand's positionals. An option counts as positional when it has no name starting with a
  // dash.
  const auto positional_options = [&] {
    return command->get_options([](const CLI::Option* option) { return !option->nonpositional(); });
  };
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Only the first `--` ends the options; a second one falls through to the branch below and
    // counts as a positional word.
    if (!options_ended && word == "--") {
      options_ended = true;
      words.push_back(word);
      continue;
    }
    // A lone `-` is a positional argument, since it stands for standard input. So is an empty
    // word, whose first character reads as the terminating null.
    if (options_ended || word == "-" || word[0] != '-') {
      // A command is recognised only as the first positional word and is not counted in
      // `positionals`. Options of circles itself may stand before it: in `--quiet check a b`,
      // `check` still switches `command`, and later options are looked up in the subcommand.
      if (command == &app && positionals == 0 && !options_ended) {
        const auto named = app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; });
        if (!named.empty()) {
          command = named.front();
          command_name = word;
          words.push_back(word);
          continue;
        }
      }
      // Reached only after a file has been given, as in `circles a.txt check`. The word is refused
      // rather than read as a file, and after `--` it is accepted as a file name.
      if (command == &app && !options_ended &&
          !app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; }).empty()) {
        throw UsageError("the command '" + word + "' comes first: circles " + word + " ...; a file of that name is ./" +
                         word);
      }
      size_t room = 0;  // how many words the positional arguments take
      for (const CLI::Option* option : positional_options()) room += option->get_items_expected_max();
      // `positionals` grows by one per word, so testing for equality is enough. For `check a b c`
      // the room is 2: `a` and `b` raise the count to 2 and `c` is refused. A subcommand without
      // positionals, such as gen, has room 0 and refuses its first one.
      if (positionals == room) {
        throw UsageError("unexpected argument '" + word + "'", command_name);
      }
      ++positionals;
      words.push_back(word);
      continue;
    }
    const size_t equals = word.find('=');
    // Without an equals sign `equals` is npos and the name is the whole word.
    const std::string name = word.substr(0, equals);
    const CLI::Option* option = command->get_option_no_throw(name);
    if (!option) throw UsageError("unknown option '" + name + "'", command_name);
    // Remembered so that a missing positional does not hide the help: `circles check --help` names
    // no files and must still work.
    if (option == command->get_help_ptr() || name == "--version") help_asked = true;
    const bool takes_value = option->get_expected_max() > 0;
    if (!takes_value && equals != std::string::npos) {
      throw UsageError("option '" + name + "' takes no value", command_name);
    }
    // Catches `--svg=` with nothing after the sign. When there is no sign, npos + 1 wraps to 0,
    // which never equals the size of a word that holds at least a dash.
    if (takes_value && equals + 1 == word.size()) throw UsageError("option '" + name + "' needs a value", command_name);
    if (takes_value && equals == std::string::npos) {
      // A next word starting with two dashes is taken for another option, so the value counts as
      // missing. One dash is accepted: `--svg -` becomes `--svg=-`, and `--margin -5` becomes
      // `--margin=-5`, which margin_of then refuses as negative. A value that does start with two
      // dashes can be given in the `--name=value` form.
      if (i + 1 == argc || (argv[i + 1][0] == '-' && argv[i + 1][1] == '-')) {
        throw UsageError("option '" + name + "' needs a value", command_name);
      }
      // The increment consumes the value, so the loop does not look at it again as a word of its
      // own.
      words.push_back(name + "=" + argv[++i]);
      continue;
    }
    words.push_back(word);
  }
  // --version prints the version and nothing else; a word beside it would be silently dropped.
  const bool version = std::find(words.begin(), words.end(), "--version") != words.end();
  // The first entry is the program name, so more than two entries mean that something stands
  // beside --version.
  if (version && words.size() > 2) {
    const std::string other = words[1] == "--version" ? words[2] : words[1];
    throw UsageError("--version goes alone; '" + other + "' is not used with it", command_name);
  }
  if (!help_asked) {
    const std::vector<const CLI::Option*> expected = positional_options();
    // Uses the number of words given as an index into the declared positionals, which holds while
    // each required one takes a single word. `circles check p.txt` gives 1, so the search starts
    // at CIRCLE and reports it. FILE is not marked required; main checks for it after parsing.
    for (size_t k = positionals; k < expected.size(); ++k) {
      if (expected[k]->get_required()) throw UsageError(expected[k]->get_name() + " is missing", command_name);
    }
  }
  return words;
}

// A whole number from `low` to `high` given to `option`; exponents are fine (1e6).
long long whole_number(const std::string& option, const std::string& text, long long low, long long high,
                       const std::string& command) {
  Decimal value;
  // parse_decimal returns null on success and otherwise a text saying what is wrong, so a non-null
  // result is the failure.
  if (parse_decimal(text, value)) throw UsageError(option + ": '" + text + "' is not a number", command);
  // The bounds go through strings because mpz_class has no constructor from long long. Comparing
  // as GMP integers keeps an input of any length from overflowing before it is refused.
  if (value.scale != 0 || value.digits < mpz_class(std::to_string(low)) ||
      value.digits > mpz_class(std::to_string(high))) {
    throw UsageError(
        option + ": '" + text + "' is not a whole number from " + std::to_string(low) + " to " + std::to_string(high),
        command);
  }
  // The range test has already passed, so the value fits: the widest bound any caller gives is
  // 10^18, below 2^63.
  return value.digits.get_si();
}

// Both names the same file, or would once the picture is written.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  // Equal names match even when the file does not exist yet. Otherwise equivalent() also finds
  // links and different spellings of one path; on an error, such as a missing file, it yields
  // false instead of throwing.
  return a == b || std::filesystem::equivalent(a, b, error);
}

bool write_file(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first so that the file is closed even after a short write; the other order would
  // skip it. Its result matters too, because buffered data may reach the disk only then, and a
  // full disk shows up here.
  return fclose(file) == 0 && written;
}

// A failed write of standard output is reported once, at the end (finish_output).
void write_stdout(const std::string& text) { fwrite(text.data(), 1, text.size(), stdout); }

// What a subcommand printed must reach its reader: a full disk (or a pipe whose
// reader left, where SIGPIPE is ignored) fails the run with `failure`.
int finish_output(int status, int failure) {
  // fflush reports what is still buffered, and ferror remembers a write that failed earlier, whose
  // result write_stdout dropped.
  const bool failed = fflush(stdout) != 0 || ferror(stdout) != 0;
  // Saved at once, because the fclose below may change errno before the message is made.
  const int error = errno;
  if (fclose(stdout) != 0 || failed) {
    fprintf(stderr, "circles: standard output: %s\n", strerror(failed ? error : errno));
    // A status that already tells of a failure is kept; only a success is turned into `failure`.
    // Each caller passes the value that its own help gives for unwritable output.
    return status == 0 ? failure : status;
  }
  return status;
}

// The exit statuses of circles FILE.
const int all_ran = 0, unusable = 1, some_failed = 3;
// Of every subcommand: circles itself ran out of memory.
const int out_of_memory = 4;

// GMP cannot go on after an allocation fails, nor be unwound through: the run ends there, said in
// one line.
void* gmp_allocate(size_t size) {
  void* block = malloc(size);
  // malloc may return null for size 0 without having failed, so only a null for a real size ends
  // the run.
  if (!block && size > 0) {
    fputs("circles: out of memory (in exact arithmetic)\n", stderr);
    // _exit ends the process without unwinding, destructors or a flush of standard output. The
    // message still gets out, because stderr is unbuffered.
    _exit(out_of_memory);
  }
  return block;
}
void* gmp_reallocate(void* block, size_t, size_t size) {
  void* moved = realloc(block, size);
  // The old size that GMP passes is not needed by realloc. As in gmp_allocate, a null result for
  // size 0 is not a failure.
  if (!moved && size > 0) {
    fputs("circles: out of memory (in exact arithmetic)\n", stderr);
    _exit(out_of_memory);
  }
  return moved;
}
void gmp_free(void* block, size_t) { free(block); }

// Values stay as typed, and an empty string means that the option was not given. table() converts
// them, so a bad number or name is refused with the option's own name in the message.
struct TableOptions {
  std::vector<std::string> files;
  std::string svg_path, bin_dir, only, timeout, margin, columns;
  std::string format;  // "" (the table), table, csv, tsv, json or jsonl: the last of --format, --json and --csv
  bool quiet = false, require_enclosing = false, exact = false;
};

struct CheckOptions {
  std::string points, circle, svg_path, margin, columns;
  bool json = false, exact = false;
};

// --margin X or --exact; neither: what the circle's digits can explain.
Margin margin_of(const std::string& text, bool exact, const std::string& command) {
  Margin margin;
  // --exact together with any margin text is refused, even `--margin 0`.
  if (exact && !text.empty()) throw UsageError("--margin and --exact cannot both be given", command);
  if (exact) margin.kind = Margin::exact;
  // Leaves with `exact` set just above, or with the kind Margin starts with when neither option
  // was given.
  if (text.empty()) return margin;
  margin.kind = Margin::given;
  if (parse_decimal(text, margin.value)) throw UsageError("--margin: '" + text + "' is not a number", command);
  if (sgn(margin.value.digits) < 0) {
    throw UsageError("--margin: '" + text + "' is negative; a margin is a distance, 0 or more", command);
  }
  return margin;
}

// The text of gen's options, empty when not given. This keeps `--decimals 0` apart from no
// --decimals at all: gen_options_of overwrites a default only for text that is there.
struct GenText {
  std::string count, range, decimals, seed, out;
  bool lf = false;
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The programs named by --only, in the table's order; empty: all of them.
std::vector<std::string> only_names(const std::string& list) {
  // Names are kept in the order of the list, repeats included. judge_file walks `methods` and asks
  // only whether a name occurs here, so the runs follow the order of `methods` and a name given
  // twice runs once.
  std::vector<std::string> names;
  if (list.empty()) return names;
  std::string known;
  for (const Method& method : methods) known += (known.empty() ? "" : ", ") + std::string(method.name);
  size_t from = 0;
  for (;;) {
    const size_t comma = list.find(',', from);
    // For `a,b` the first round finds the comma at 1, takes `a` and moves `from` to 2; the second
    // finds no comma, takes the rest and returns. An empty name, as in `a,,b`, goes to find_method
    // like any other.
    const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!find_method(name)) throw UsageError("--only: unknown program " + quoted(name) + " (" + known + ")");
    names.push_back(name);
    if (comma == std::string::npos) return names;
    from = comma + 1;
  }
}

GenOptions gen_options_of(const GenText& text, const std::string& shape) {
  GenOptions options;
  options.shape = shape;
  options.lf = text.lf;
  if (std::find(std::begin(shape_names), std::end(shape_names), shape) == std::end(shape_names)) {
    std::string known;
    for (const char* name : shape_names) known += (known.empty() ? "" : ", ") + std::string(name);
    throw UsageError("--shape: unknown shape " + quoted(shape) + " (" + known + ")", "gen");
  }
  // The upper bound is 2^31 - 1, the same number the help of --count states.
  if (!text.count.empty()) options.count = whole_number("--count", text.count, 1, 2147483647, "gen");
  if (!text.range.empty()) options.range = whole_number("--range", text.range, 1, 1000000000000000000, "gen");
  if (!text.decimals.empty())
    options.decimals = static_cast<int>(whole_number("--decimals", text.decimals, 0, 18, "gen"));
  if (!text.seed.empty()) {
    Decimal seed;
    if (parse_decimal(text.seed, seed)) throw UsageError("--seed: '" + text.seed + "' is not a number", "gen");
    // whole_number is not used here because a seed may take the full range of a signed long.
    if (seed.scale != 0 || !seed.digits.fits_slong_p()) {
      throw UsageError("--seed: '" + text.seed + "' is not a whole number from -2^63 to 2^63 - 1", "gen");
    }
    // Negative seeds wrap modulo 2^64, so -1 becomes 2^64 - 1 and distinct seeds stay distinct.
    options.seed = static_cast<uint64_t>(seed.digits.get_si());
  }
  return options;
}

int generate(const GenOptions& options, const std::string& out) {
  const bool to_stdout = out.empty() || out == "-";
  // Stays null for a named file until the first block arrives, so refused options neither create
  // nor empty the file.
  FILE* file = to_stdout ? stdout : nullptr;
  bool written = true;
  Progress progress{"generating points"};
  try {
    // The file is made once the options are known to be good, and only then.
    written = generate_points(
        options,
        [&](std::string_view block) {
          if (!file) file = fopen(out.c_str(), "wb");
          return file && fwrite(block.data(), 1, block.size(), file) == block.size();
        },
        ticks_of(progress));
  } catch (const std::invalid_argument& error) {
    // The generator refuses options it cannot serve with invalid_argument; turned into a
    // UsageError, this ends with status 2 and points to gen's help.
    throw UsageError(error.what(), "gen");
  }
  progress_done(progress);
  if (to_stdout) return 0;  // a failed write of standard output is reported at the end
  // `file` is still null when opening failed or no block ever came, and that counts as not
  // written. A file that was opened is closed even when a write failed, and a failing close fails
  // the command.
  const bool closed = file && fclose(file) == 0;
  if (written && closed) return 0;
  fprintf(stderr, "circles: %s: cannot write: %s\n", out.c_str(), strerror(errno));
  return 1;
}

// Writes the picture when one is asked for, to standard output for "-"; false (with
// the message printed) when it cannot.
bool draw(Report& report, const std::string& svg_path) {
  // No picture asked for is a success, so callers can call this unconditionally.
  if (svg_path.empty()) return true;
  Progress progress{"drawing"};
  const std::string svg = svg_text(report, ticks_of(progress));
  progress_done(progress);
  if (svg_path == "-") {
    write_stdout(svg);
    return true;
  }
  if (!write_file(svg_path, svg)) {
    fprintf(stderr, "circles: %s: cannot write the picture: %s\n", svg_path.c_str(), strerror(errno));
    return false;
  }
  // Set only after a named file has been written, so the report never names a picture that failed
  // or went to standard output.
  report.svg_path = svg_path;
  return true;
}

// What every report starts from: the file, its points, their hull and the smallest circle.
Report report_on(const PointSet& points, const std::string& file, unsigned threads) {
  Report report;
  report.file = file == "-" ? standard_input_name : file;
  // The report only points at the caller's PointSet, which must outlive every use of this pointer;
  // judge_file clears it before its points go away.
  report.points = &points;
  report.point_count = points.size();
  // The hull comes first because the smallest circle is computed from it, and judged() later
  // reuses both for every circle.
  report.hull = convex_hull(points, threads);
  report.smallest = smallest_circle(points, report.hull);
  return report;
}

Verdict judged(const PointSet& points, const Report& report, const WrittenCircle& circle, const Margin& margin,
               unsigned threads) {
  Progress progress{"checking a circle"};
  Verdict verdict = judge_circle(points, report.hull, circle, report.smallest, margin, threads, ticks_of(progress));
  progress_done(progress);
  return verdict;
}

// Reads the point file, saying on standard error what went wrong or what was not read.
bool load_points(const std::string& file, const common::RunOptions& options, const std::string& columns,
                 PointSet& points) {
  try {
    Progress progress{"reading points"};
    // Only runtime_error is handled here. Running out of memory passes on to table(), which
    // charges it to this one file, or to main when check() is running.
    points = read_point_file(file, options, ticks_of(progress), columns);
    progress_done(progress);
  } catch (const std::runtime_error& error) {
    fprintf(stderr, "circles: %s\n", error.what());
    return false;
  }
  // Zero means that nothing follows the announced points. Extra data is only a warning and the
  // file is still used.
  if (points.data_after_points_line != 0) {
    fprintf(stderr, "circles: %s: line %ld: warning: the file goes on after its %zu points; the rest is not read\n",
            file == "-" ? standard_input_name : file.c_str(), points.data_after_points_line, points.size());
  }
  return true;
}

// Of two exit statuses of circles FILE, the worse: a file that cannot be used, then a program that failed.
int worse(int a, int b) {
  const auto rank = [](int status) {
    // Statuses are ranked, not compared as numbers: some_failed is 3 but weighs less than
    // unusable, which is 1. So worse(3, 1) gives 1, and out_of_memory beats both.
    return status == out_of_memory ? 3 : status == unusable ? 2 : status == some_failed ? 1 : 0;
  };
  return rank(a) >= rank(b) ? a : b;
}

// The settings shared by all files of one table() call. `options` and `interruption` are
// references, so the objects behind them must outlive it. table() fills it by position, so the
// order of the fields matters.
struct TableRun {
  const TableOptions& options;
  std::vector<std::string> only;
  double timeout = 0;
  Margin margin;
  common::RunOptions run_options;
  Interruption& interruption;
};

// Judges one point file into `report`, its points held only while it runs.
int judge_file(const TableRun& run, const std::string& file, Report& report) {
  PointSet points;
  // An early return of `unusable` may leave `report` empty or half filled; table() prints nothing
  // from a report with that status.
  if (!load_points(file, run.run_options, run.options.columns, points)) return unusable;
  report = report_on(points, file, run.run_options.threads);
  int status = all_ran;
  // Written once; each program gets a copy.
  ScratchDirectory folder(&run.interruption, "circles-points");
  // The file lies inside `folder`, which therefore stays in scope until the last program has run.
  const std::string point_path = folder.path + "/points.txt";
  if (!write_point_file(points, point_path)) {
    fprintf(stderr, "circles: %s: cannot write the points for the programs: %s\n", point_path.c_str(), strerror(errno));
    return unusable;
  }
  folder.release();
  for (const Method& method : methods) {
    // An empty list means that every program runs.
    if (!run.only.empty() && std::find(run.only.begin(), run.only.end(), method.name) == run.only.end()) continue;
    MethodRun method_run = run_method(method, points, point_path, program_path(method, run.options.bin_dir),
                                      run.timeout, &run.interruption);
    // Only a run that ended ok is judged, and the --require-enclosing test below reads the verdict
    // only for such runs.
    if (method_run.status == MethodRun::ok) {
      method_run.verdict = judged(points, report, method_run.circle, run.margin, run.run_options.threads);
    }
    // A program skipped because it cannot read the points fails only the runs that asked for it by name.
    const bool failed =
        method_run.status == MethodRun::failed || (method_run.status == MethodRun::skipped && !run.only.empty()) ||
        (run.options.require_enclosing && method_run.status == MethodRun::ok && !method_run.verdict.outside.empty());
    // One failure marks the whole file, but the loop goes on so that the remaining programs still
    // get their rows.
    if (failed) status = some_failed;
    report.runs.push_back(std::move(method_run));
  }
  // Drawn after the loop, when the report holds every run.
  const bool drawn = draw(report, run.options.svg_path);
  // `points` ends with this function while the report lives on in table(), possibly until the
  // final table, so the pointer must not go with it.
  report.points = nullptr;
  // A picture that cannot be written outweighs a failed program, in line with worse().
  return drawn ? status : unusable;
}

int table(const TableOptions& options, Interruption& interruption) {
  // What runs killed (even by SIGKILL) could not remove.
  remove_stale_directories("circles-points");
  remove_stale_directories("circle-run");
  TableRun run{options,
               only_names(options.only),
               0,
               margin_of(options.margin, options.exact, ""),
               common::run_options_from_environment(),
               interruption};
  const std::string formats[] = {"", "table", "csv", "tsv", "json", "jsonl"};
  if (std::find(std::begin(formats), std::end(formats), options.format) == std::end(formats)) {
    throw UsageError("--format: unknown format " + quoted(options.format) + " (table, csv, tsv, json, jsonl)");
  }
  // 0 stands for no limit, which is why the option itself starts at 1.
  run.timeout =
      options.timeout.empty() ? 0 : static_cast<double>(whole_number("--timeout", options.timeout, 1, 1000000, ""));
  // With no format named, `--svg -` is allowed and the picture replaces the table: the loop below
  // skips all other output. Naming any format, even `table`, asks for two things on one stream and
  // is refused.
  if (!options.format.empty() && options.svg_path == "-") {
    throw UsageError("--svg - writes the picture to standard output, where the " + options.format + " would go");
  }
  if (options.files.size() > 1 && !options.svg_path.empty()) {
    throw UsageError("--svg draws one point file; " + std::to_string(options.files.size()) + " are given");
  }
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    throw UsageError("standard input (-) can be read only once");
  }
  for (const std::string& file : options.files) {
    // Checked before any file is read or program run, because the picture is written only after
    // the programs have finished.
    if (file != "-" && !options.svg_path.empty() && same_file(options.svg_path, file)) {
      throw UsageError("--svg: " + quoted(options.svg_path) + " is the point file; the picture would overwrite it");
    }
  }
  // Orphans of a program come to this process, which waits for their end.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const std::string& format = options.format;
  const bool rows = format == "csv" || format == "tsv";
  const char separator = format == "csv" ? ',' : '\t';
  // One file gives a bare JSON object; two or more are wrapped in an array.
  const bool array = format == "json" && options.files.size() > 1;
  // An empty report with the last argument true writes the heading ahead of all files. The calls
  // in the loop pass false, so it appears once.
  if (rows) write_stdout(rows_text(Report{}, separator, true));
  if (array) write_stdout("[\n");
  std::vector<Report> table_reports;  // without their points
  int status = all_ran;
  bool first = true;
  for (const std::string& file : options.files) {
    Report report;
    // Starts as unusable, so a runtime_error out of judge_file leaves the right status without the
    // handler setting it.
    int file_status = unusable;
    try {
      file_status = judge_file(run, file, report);
    } catch (const std::runtime_error& error) {
      fprintf(stderr, "circles: %s\n", error.what());
    } catch (const std::bad_alloc&) {
      fprintf(stderr, "circles: %s: out of memory\n", file == "-" ? standard_input_name : file.c_str());
      report = Report{};  // what it holds may be half made
      file_status = out_of_memory;
    }
    status = worse(status, file_status);
    // A file that cannot be used has no rows; the others show what they have.
    if (file_status == unusable || file_status == out_of_memory || options.svg_path == "-") continue;
    // Each file's rows as soon as it is judged; the table, which lines up all of them, at the end.
    if (rows) write_stdout(rows_text(report, separator, false));
    if (format == "jsonl") write_stdout(json_lines(report));
    // `first` turns false only after a file has got past the skip above. With three files of which
    // the first is unusable, the output is the bracket, the second file's object, a comma, the
    // third file's object and the closing bracket.
    if (format == "json") write_stdout((first ? "" : ",\n") + json_text(report));
    // The report may be moved from here because nothing below reads it.
    if (format.empty() || format == "table") table_reports.push_back(std::move(report));
    first = false;
  }
  if (array) write_stdout("]\n");
  // When no file was usable there is no table, and only the messages on standard error remain.
  if (!table_reports.empty()) write_stdout(table_text(table_reports, !options.quiet));
  return status;
}

// 0: every point inside the circle's margin; 1: some outside; 2: the input is wrong.
int check(const CheckOptions& options) {
  // Standard input can be read once, so it can serve only one of the two inputs.
  if (options.points == "-" && options.circle == "-") {
    throw UsageError("POINTS and CIRCLE cannot both be standard input", "check");
  }
  if (options.json && options.svg_path == "-") {
    throw UsageError("--svg - writes the picture to standard output, where the json would go", "check");
  }
  for (const std::string& input : {options.points, options.circle}) {
    if (input != "-" && !options.svg_path.empty() && same_file(options.svg_path, input)) {
      throw UsageError("--svg: " + quoted(options.svg_path) + " is an input; the picture would overwrite it", "check");
    }
  }
  PointSet points;
  WrittenCircle circle;
  const std::string circle_name = options.circle == "-" ? standard_input_name : options.circle;
  const common::RunOptions run_options = common::run_options_from_environment();
  const Margin margin = margin_of(options.margin, options.exact, "check");
  if (!load_points(options.points, run_options, options.columns, points)) return 2;
  try {
    circle = parse_circle_file(read_whole_file(options.circle), circle_name);
  } catch (const std::runtime_error& error) {
    fprintf(stderr, "circles: %s\n", error.what());
    return 2;
  }
  Report report = report_on(points, options.points, run_options.threads);
  const Method written{circle_name.c_str(), "", "", programs::Numbers::reals, "", methods[0].colour};
  MethodRun run;
  run.method = &written;
  // Set by hand, as no program ran: the circle was read successfully and is to be treated like one
  // that a program wrote.
  run.status = MethodRun::ok;
  run.circle = circle;
  run.circle_text = circle.text[0] + " " + circle.text[1] + " " + circle.text[2];
  run.verdict = judged(points, report, circle, margin, run_options.threads);
  report.runs.push_back(std::move(run));
  if (!draw(report, options.svg_path)) return 2;
  // With `--svg -` the picture is all that goes to standard output, and the verdict shows only in
  // the exit status.
  if (options.svg_path != "-") write_stdout(options.json ? check_json(report) : check_text(report));
  return report.runs.front().verdict.outside.empty() ? 0 : 1;
}

// How many programs programs.tsv lists, in a word, as the help says it.
std::string count_of_programs() {
  const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  // The array covers 0 to 10, so ten programs give `ten` and eleven give `11`.
  return methods.size() < std::size(words) ? words[methods.size()] : std::to_string(methods.size());
}

// The usage line of circles itself: files or a command, never both.
struct Usage : CLI::Formatter {
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // Subcommands have a parent and keep CLI11's own usage line; only circles itself gets the
    // hand-written one.
    if (app->get_parent()) return CLI::Formatter::make_usage(app, std::move(name));
    return "Usage: circles [OPTIONS] FILE...\n       circles check|gen|run ... (see circles COMMAND --help)\n";
  }
};

// What built this circles: its version and commit, the compiler, and the exact-arithmetic libraries.
std::string version_text() {
#ifdef __clang__
  // The literals are joined by the compiler, so the version macros must expand to string literals.
  // Clang is tested first because it defines __VERSION__ too.
  const std::string compiler = "clang " __clang_version__;
#else
  const std::string compiler = "GCC " __VERSION__;
#endif
  return "circles " CIRCLES_VERSION "\ncommit " CIRCLES_COMMIT "\ncompiler " + compiler + "\n" + library_versions();
}

const char table_statuses[] =
    "Exit status: 0 when every program ran and wrote a circle (one skipped because it cannot read\n"
    "the points counts only when --only names it); 1 when the point file cannot be used or the\n"
    "picture or standard output cannot be written; 2 for a wrong command line; 3 when some program\n"
    "could not run, failed or timed out, or, with --require-enclosing, left a point outside.\n"
    "4 when circles itself runs out of memory. 128 + N after signal N (SIGINT, SIGTERM, SIGHUP).\n";

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that the program gets the process as circles got it.
  if (argc > 1 && std::string_view(argv[1]) == "run") return finish_output(run_command(argc - 1, argv + 1), 125);

  // GMP requires these to be set while no number holds memory from other allocation functions, so
  // this precedes all parsing and reading.
  mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
  common::share_malloc_arena();
  // Declared before `signal_watch`, so it is destroyed after it and outlasts the watch that was
  // given it.
  Interruption interruption;
  // An optional lets the watch be built inside the try block and still live until main returns.
  std::optional<SignalWatch> signal_watch;
  try {
    signal_watch.emplace(interruption);
  } catch (const std::system_error& error) {
    // Its thread cannot start: what is left of memory or processes would not carry a run.
    fprintf(stderr, "circles: out of memory: cannot start a thread (%s)\n", error.what());
    return out_of_memory;
  }

  CLI::App app{"Runs the " + count_of_programs() + " circle programs on a point file and judges each circle exactly.",
               "circles"};
  // A repeated option: the last one wins, for every option.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // CLI11 copies the option defaults when an option or subcommand is created, so the policy above
  // has to be set before the first one is added.
  app.set_version_flag("--version", version_text());
  app.formatter(std::make_shared<Usage>());
  app.footer(std::string("Point files: the count, then x y per point; integers or reals; any line ends; or rows of\n") +
             "x and y separated by commas, semicolons, tabs or blanks, with or without a header line,\n" +
             "'#' comment lines and a count line.\n" +
             "circles run NAME [DIR] runs one program in DIR; see circles run --help.\n" + table_statuses +
             "See circles(1).\n\n"
             "Examples:\n"
             "  circles points.txt --svg points.svg     the table, and a picture of the points and circles\n"
             "  circles *.txt --csv > rows.csv          a row per file and program, to join in a spreadsheet\n"
             "  circles check points.txt c.txt --exact  is every point within c.txt's radius, exactly?");

  // CLI11 writes into these fields while parsing, so this struct, like check_options and gen_text,
  // must stay in place until app.parse has returned.
  TableOptions table_options;
  app.add_option("FILE", table_options.files, "the point files, judged in turn; - reads standard input");
  // Keeps only the pointer to `format`, which is enough because the callers pass string literals.
  const auto format_is = [&](const char* format) {
    return [&table_options, format] { table_options.format = format; };
  };
  // trigger_on_parse runs the callback when the option is met instead of after all parsing.
  // --json, --csv and --format all write the same field, so the last on the line wins: `--json
  // --format csv` gives csv.
  app.add_flag_callback("--json", format_is("json"), "print JSON instead of the table (as --format json)")
      ->trigger_on_parse();
  app.add_flag_callback("--csv", format_is("csv"), "print the rows as CSV (as --format csv)")->trigger_on_parse();
  app.add_option("--format", table_options.format,
                 "table (the default), csv, tsv, json or jsonl (csv, tsv, jsonl: a row per file and program)")
      ->type_name("FORMAT")
      ->trigger_on_parse();
  app.add_flag("--quiet", table_options.quiet, "print the table without the legend");
  app.add_option("--svg", table_options.svg_path, "draw the points and the circles into OUT.svg; - for standard output")
      ->type_name("OUT.svg");
  app.add_option("--bin", table_options.bin_dir,
                 "run DIR/NAME/NAME or DIR/NAME instead of the programs beside circles (default: those)")
      ->type_name("DIR");
  app.add_option("--only", table_options.only, "run just these programs (default: all " + count_of_programs() + ")")
      ->type_name("NAME[,NAME]");
  app.add_option("--timeout", table_options.timeout,
                 "stop a program after this many seconds, 1 to 1000000 (default: none)")
      ->type_name("SECONDS");
  app.add_flag("--require-enclosing", table_options.require_enclosing,
               "exit 3 also when a circle leaves a point outside");
  const char* const margin_help =
      "count a point outside when it lies more than X beyond the radius (default: half a unit in the last "
      "written place of each of the circle's numbers)";
  app.add_option("--margin", table_options.margin, margin_help)->type_name("X");
  app.add_flag("--exact", table_options.exact, "no margin: every point beyond the radius is outside");
  const char* const columns_help = "the two columns of rows to read as x and y, by header name or number from 1";
  app.add_option("--columns", table_options.columns, columns_help)->type_name("X,Y");

  CheckOptions check_options;
  CLI::App* check_command = app.add_subcommand("check", "judge a circle file against a point file, exactly");
  check_command->footer(
      "Exit status: 0 when no point lies outside the circle; 1 when some do; 2 for a wrong command\n"
      "line, a point or circle file that cannot be used, or a picture or standard output that cannot\n"
      "be written; 4 when circles runs out of memory. See circles(1).");
  // checked_arguments reads this mark as well, to name the missing argument before CLI11 sees the
  // line.
  check_command->add_option("POINTS", check_options.points, "the point file; - reads standard input")->required();
  check_command
      ->add_option("CIRCLE", check_options.circle,
                   "the circle file: centre x, centre y, radius; - reads standard input")
      ->required();
  check_command->add_flag("--json", check_options.json, "print JSON");
  check_command->add_option("--margin", check_options.margin, margin_help)->type_name("X");
  check_command->add_flag("--exact", check_options.exact, "no margin: every point beyond the radius is outside");
  check_command->add_option("--columns", check_options.columns, columns_help)->type_name("X,Y");
  check_command
      ->add_option("--svg", check_options.svg_path,
                   "draw the points, the circle and the smallest circle; - for standard output")
      ->type_name("OUT.svg");

  GenText gen_text;
  // The only gen setting with its default here, since gen_options_of checks the shape whether or
  // not it was given.
  std::string shape = "square";
  CLI::App* gen_command = app.add_subcommand("gen", "write a point file, the same for the same seed on every machine");
  gen_command->footer(
      "Exit status: 0 when written; 1 when the output cannot be written; 2 for a wrong command line;\n"
      "4 when circles runs out of memory.\n"
      "See circles(1).");
  gen_command->add_option("--count", gen_text.count, "number of points, 1 to 2147483647 (default 1000)")
      ->type_name("N");
  gen_command->add_option("--shape", shape, "square, disk, gauss, cluster, circle, duplicates or line (default square)")
      ->type_name("SHAPE");
  gen_command->add_option("--range", gen_text.range, "coordinates within [-R, R], R from 1 (default 1000)")
      ->type_name("R");
  gen_command->add_option("--decimals", gen_text.decimals, "decimals of each coordinate, 0 to 18 (default 0: integers)")
      ->type_name("D");
  gen_command->add_flag("--lf", gen_text.lf, "LF line ends instead of CR LF");
  gen_command->add_option("--seed", gen_text.seed, "seed of the generator (default 1)")->type_name("S");
  gen_command->add_option("--out", gen_text.out, "write to FILE instead of standard output; - for standard output")
      ->type_name("FILE");
  // No subcommand means point files to judge; more than one is refused.
  app.require_subcommand(0, 1);

  try {
    const std::vector<std::string> words = checked_arguments(app, argc, argv);
    // The pointers refer into the strings of `words`, which must be neither changed nor destroyed
    // before app.parse returns.
    std::vector<const char*> pointers;
    for (const std::string& word : words) pointers.push_back(word.c_str());
    try {
      app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
      // CLI11 reports --help and --version as exceptions with exit code 0; app.exit prints their
      // text, and a failed write of it ends with 1.
      if (error.get_exit_code() == 0) return finish_output(app.exit(error), 1);  // --help, --version
      // A subcommand converts to true once it has been parsed, which tells whose help the message
      // should name.
      const std::string command = *check_command ? "check" : *gen_command ? "gen" : "";
      throw UsageError(error.what(), command);
    }
    if (*gen_command) {
      return finish_output(generate(gen_options_of(gen_text, shape), gen_text.out), 1);
    }
    if (*check_command) return finish_output(check(check_options), 2);  // 1 would say a point lies outside
    // Checked here because FILE cannot be marked required: check and gen run without it.
    if (table_options.files.empty()) throw UsageError("no point file given");
    return finish_output(table(table_options, interruption), unusable);
  } catch (const UsageError& error) {
    return usage_error(error);
  } catch (const std::bad_alloc&) {
    // Catches what check and gen run out of, and what table() hits outside its loop; inside the
    // loop a file that does not fit is reported there and the next one is tried.
    fputs("circles: out of memory\n", stderr);
    return out_of_memory;
  }
}
