#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "circles.h"

static const char usage[] =
    "usage:\n"
    "  circles FILE [--json] [--svg OUT.svg] [--bin DIR] [--timeout SECONDS]\n"
    "      run the four programs on the point file FILE (the count, then x y per point;\n"
    "      integers or reals; CR LF or LF), judge each circle exactly against the smallest\n"
    "      enclosing circle, print a table (or JSON) and optionally draw the circles\n"
    "  circles gen [--count N] [--shape SHAPE] [--range R] [--decimals D] [--lf] [--seed S] [--out FILE]\n"
    "      write a point file (default 1000 points, square, range 1000, integers, CR LF, seed 1);\n"
    "      SHAPE: square disk gauss cluster circle duplicates line\n";

static int usage_error(const std::string& what) {
  fprintf(stderr, "circles: %s\n%s", what.c_str(), usage);
  return 2;
}

static bool write_file(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written;
}

static bool whole_number(const char* text, long long& out) {
  char* end;
  errno = 0;
  out = strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0' && errno == 0;
}

static int generate(int argc, char** argv) {
  GenOptions options;
  std::string out;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--lf") {
      options.lf = true;
      continue;
    }
    if (i + 1 == argc) return usage_error("missing value after " + option);
    const char* value = argv[++i];
    long long number = 0;
    bool numeric = whole_number(value, number);
    if (option == "--shape") {
      options.shape = value;
    } else if (option == "--out") {
      out = value;
    } else if (!numeric) {
      return usage_error(option == "--count" || option == "--range" || option == "--decimals" || option == "--seed"
                             ? "\"" + std::string(value) + "\" is not a whole number for " + option
                             : "unknown option " + option);
    } else if (option == "--count") {
      options.count = number;
    } else if (option == "--range") {
      options.range = number;
    } else if (option == "--decimals") {
      options.decimals = static_cast<int>(std::max(-1LL, std::min(number, 99LL)));
    } else if (option == "--seed") {
      options.seed = static_cast<uint64_t>(number);
    } else {
      return usage_error("unknown option " + option);
    }
  }
  std::string text;
  try {
    text = generate_points(options);
  } catch (const std::invalid_argument& error) {
    return usage_error(error.what());
  }
  if (out.empty()) {
    if (fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0) {
      fprintf(stderr, "circles: cannot write the points: %s\n", strerror(errno));
      return 1;
    }
  } else if (!write_file(out, text)) {
    fprintf(stderr, "circles: %s: cannot write: %s\n", out.c_str(), strerror(errno));
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "gen") return generate(argc, argv);
  std::string file, svg_path, bin_dir = default_bin_dir();
  bool json = false;
  double timeout = 0;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      fputs(usage, stdout);
      return 0;
    } else if (option == "--json") {
      json = true;
    } else if (option == "--svg" || option == "--bin" || option == "--timeout") {
      if (i + 1 == argc) return usage_error("missing value after " + option);
      std::string value = argv[++i];
      if (option == "--svg") svg_path = value;
      if (option == "--bin") bin_dir = value;
      long long seconds = 0;
      if (option == "--timeout" && (!whole_number(value.c_str(), seconds) || seconds < 1)) {
        return usage_error("--timeout needs a whole number of seconds");
      }
      if (option == "--timeout") timeout = static_cast<double>(seconds);
    } else if (option.size() > 1 && option[0] == '-') {
      return usage_error("unknown option " + option);
    } else if (file.empty()) {
      file = option;
    } else {
      return usage_error("one point file only");
    }
  }
  if (file.empty()) return usage_error("no point file given");

  PointSet points;
  try {
    points = read_point_file(file);
  } catch (const std::runtime_error& error) {
    fprintf(stderr, "circles: %s\n", error.what());
    return 1;
  }
  Report report;
  report.file = file;
  report.points = &points;
  report.hull = convex_hull(points);
  report.smallest = smallest_circle(points, report.hull);
  const std::string point_text = point_file_text(points);
  for (const Method& method : methods) {
    MethodRun run = run_method(method, points, point_text, bin_dir, timeout);
    if (run.status == MethodRun::ok) run.verdict = judge_circle(points, run.circle, report.smallest);
    report.runs.push_back(std::move(run));
  }
  int status = 0;
  if (!svg_path.empty()) {
    if (write_file(svg_path, svg_text(report))) {
      report.svg_path = svg_path;
    } else {
      fprintf(stderr, "circles: %s: cannot write the picture: %s\n", svg_path.c_str(), strerror(errno));
      status = 1;
    }
  }
  const std::string text = json ? json_text(report) : table_text(report);
  fwrite(text.data(), 1, text.size(), stdout);
  return status;
}
