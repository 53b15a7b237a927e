/*
 * Locates a method's executable, runs it through run_isolated on the shared point file, and turns
 * the outcome into a MethodRun with a status, timings and a one-line message. The caller resolves
 * the path with program_path first and passes it to run_method, which checks the points against
 * what the method reads before starting anything. While the child runs, its waiting callback
 * redraws the progress line. Drawing, finishing and closing that line share one mutex-guarded
 * state, and closing is final.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "circles/run/run.h"

namespace circles {

namespace fs = std::filesystem;

// Progress is for a person watching: on a terminal the line is redrawn in place;
// standard error that goes elsewhere gets none.
static const bool terminal = isatty(2);

namespace {

// The one progress line of standard error, which a signal may end from another thread.
struct ProgressLine {
  std::mutex mutex;
  bool open = false;    // written without its line end
  bool closed = false;  // ended for good
};

// A function-local static is built once, on first use, even when two threads arrive together.
ProgressLine& progress_line() {
  static ProgressLine line;
  return line;
}

}  // namespace

void progress_tick(Progress& progress, double fraction) {
  using namespace std::chrono;
  if (!terminal) return;
  auto now = steady_clock::now();
  // Short steps stay silent for their first second, and redraws come at most five times a second,
  // however often the caller ticks.
  if (now - progress.start < seconds(1) || now - progress.last_shown < milliseconds(200)) return;
  ProgressLine& line = progress_line();
  const std::lock_guard<std::mutex> lock(line.mutex);
  if (line.closed) return;
  if (fraction >= 0) {
    fprintf(stderr, "\rcircles: %s... %3.0f%%", progress.what.c_str(), 100 * fraction);
  } else {
    fprintf(stderr, "\rcircles: %s... %.0f s", progress.what.c_str(), duration<double>(now - progress.start).count());
  }
  line.open = true;
  // Set only after something was printed, so progress_done stays silent for steps that finished
  // before their first redraw.
  progress.shown = true;
  progress.last_shown = now;
}

void progress_done(Progress& progress) {
  if (!progress.shown) return;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start).count();
  ProgressLine& line = progress_line();
  const std::lock_guard<std::mutex> lock(line.mutex);
  // Cleared even when the line is closed, so a second call for the same step prints nothing.
  progress.shown = false;
  if (line.closed) return;
  fprintf(stderr, "\rcircles: %s... done in %.1f s        \n", progress.what.c_str(), elapsed);
  line.open = false;
}

// The line end is written only when a redraw left the cursor mid-line; a repeated call does
// nothing more.
void end_progress_line() {
  ProgressLine& line = progress_line();
  const std::lock_guard<std::mutex> lock(line.mutex);
  if (line.open) fputs("\n", stderr);
  line.open = false;
  line.closed = true;
}

// The error_code overload makes a missing or unreachable path a plain false instead of an
// exception.
static bool executable_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::string program_path(const Method& method, const std::string& bin_dir) {
  std::vector<fs::path> candidates;
  if (!bin_dir.empty()) {
    candidates = {fs::path(bin_dir) / method.name / method.name, fs::path(bin_dir) / method.name};
  } else {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
      // Without /proc this tool cannot tell where it is: the programs are where the build
      // was configured to install them, or where the package puts them.
      candidates = {fs::path(PROGRAM_DIR) / method.name, fs::path(PACKAGE_PROGRAM_DIR) / method.name};
    } else {
      const fs::path here = self.parent_path();
      const fs::path build_tree = here.parent_path() / method.name / method.name;
      const fs::path installed = (here / PROGRAM_DIR_FROM_BIN / method.name).lexically_normal();
      // With this tool at /b/circles/circles, here is /b/circles and build_tree is /b/NAME/NAME.
      // The directory name only decides which place is tried first; the other remains the
      // fallback.
      const bool in_build_tree = here.filename() == "circles";
      candidates =
          in_build_tree ? std::vector<fs::path>{build_tree, installed} : std::vector<fs::path>{installed, build_tree};
    }
  }
  // Absolute: the program runs in a directory of its own.
  for (const fs::path& candidate : candidates) {
    if (executable_file(candidate)) return fs::absolute(candidate).string();
  }
  // Nothing was executable: the first candidate is returned so that the caller's message can name
  // it, so a returned path is no proof that the program exists.
  return candidates.front().string();
}

// The program's own words on one line: standard error, else standard output.
static std::string own_words(const std::string& err, const std::string& out) {
  std::string text = err.find_first_not_of(" \t\r\n") != std::string::npos ? err : out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      // Blank lines add no second separator, because the line then already ends in a space:
      // "a\n\nb\n" becomes "a / b / ", and the loop below trims it to "a / b".
      if (!line.empty() && line.back() != ' ') line += " / ";
    } else if (c != '\r') {
      // The cast keeps bytes from 128 up, such as UTF-8 text, from counting as negative and
      // turning into question marks where char is signed.
      line += static_cast<unsigned char>(c) < 32 ? '?' : c;
    }
  }
  while (line.size() >= 3 && line.substr(line.size() - 3) == " / ") line.resize(line.size() - 3);
  if (line.size() > 300) line = line.substr(0, 300) + "...";
  return line;
}

// The result keeps a pointer to method, which must outlive it. Failures of the program come back
// as a message with the status left at its default, but failing to restore the point file throws.
MethodRun run_method(const Method& method, const PointSet& points, const std::string& point_path,
                     const std::string& program, double timeout_seconds, Interruption* interruption) {
  MethodRun run;
  run.method = &method;
  if (method.reads_integers() && !points.integers) {
    run.status = MethodRun::skipped;
    run.message = "skipped: it reads integers, and the points are not all integers";
    return run;
  }
  if (method.reads_integers() && !points.fit_int32) {
    run.status = MethodRun::skipped;
    run.message = "skipped: it reads 32-bit integers, and a coordinate lies beyond them";
    return run;
  }
  if (!method.reads_integers() && !points.within_wrap_reach) {
    run.status = MethodRun::skipped;
    run.message = "skipped: a coordinate lies beyond the 80-bit range it reads";
    return run;
  }
  if (!executable_file(program)) {
    run.message = "not found: " + program + " (build it first, or give --bin DIR)";
    return run;
  }

  Progress progress{std::string("running ") + method.name};
  RunSetup setup;
  setup.copies[method.point_file] = point_path;
  setup.link_copies = true;
  setup.interruption = interruption;
  // Taken before the run: a hard link shares its inode with the source, so a write through the
  // link shows in the source's size or modification time.
  struct stat before {};
  stat(point_path.c_str(), &before);
  RunResult result;
  try {
    result = run_isolated(program, setup, timeout_seconds, [&] { progress_tick(progress, -1); });
  } catch (const std::exception& error) {
    progress_done(progress);
    run.message = error.what();
    return run;
  }
  progress_done(progress);
  // The program had the judge's own file, linked: where it wrote into it, the next one gets it
  // afresh.
  struct stat after {};
  if (stat(point_path.c_str(), &after) != 0 || after.st_size != before.st_size ||
      after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
    // The old name is removed first, so the fresh points do not go into an inode that another link
    // may still share.
    unlink(point_path.c_str());
    if (!write_point_file(points, point_path)) throw std::runtime_error(point_path + ": cannot write the points again");
  }
  run.seconds = result.seconds;
  run.exit_status = result.exit_status;
  const auto circle_file = result.files.find(method.circle_file);
  // The order matters: run_isolated reports a timeout as exit status -1 and a signal as 128 plus
  // its number, so signal 11 would read as "exit 139" if the exit status were tested first.
  if (result.timed_out) {
    run.exit_status = 0;
    run.message = "stopped after " + std::to_string(static_cast<long>(timeout_seconds)) + " s without a result";
  } else if (result.signal != 0) {
    run.signal = result.signal;
    const std::string words = own_words(result.err, result.out);
    run.message = "killed by " + signal_name(result.signal) + " (" + strsignal(result.signal) + ")" +
                  (words.empty() ? "" : ": " + words);
  } else if (result.exit_status != 0) {
    std::string words = own_words(result.err, result.out);
    run.message = "exit " + std::to_string(run.exit_status) + (words.empty() ? "" : ": " + words);
  } else if (circle_file == result.files.end()) {
    run.message = std::string("exit 0 but no ") + method.circle_file;
  } else {
    std::string circle = circle_file->second;
    if (circle.size() >= 2 && circle.substr(circle.size() - 2) == "\r\n") circle.resize(circle.size() - 2);
    // Stored before parsing, so the text is kept even when it cannot be read as a circle.
    run.circle_text = circle;
    if (parse_circle_text(circle, run.circle)) {
      run.status = MethodRun::ok;
    } else {
      run.message = "unreadable " + std::string(method.circle_file) + ": \"" + own_words("", circle) + "\"";
    }
  }
  return run;
}

}  // namespace circles
