/*
 * Runs one circle program on a point set, records the outcome as a MethodRun, and draws the
 * progress line on standard error. run_method first turns away points the program cannot take,
 * then writes the point file into a fresh temporary directory, starts the program there as a child
 * process, polls it until it ends or its time is up, reads its files back and removes the
 * directory. Failures along this path come back as a message in the result. Long work calls
 * progress_tick as often as it likes and progress_done once at the end.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "circles.h"

namespace fs = std::filesystem;

// The file names differ in case from row to row and must stay so: on a case-sensitive file system
// a program finds its input only under the exact name. A MethodRun keeps a pointer to its row, not
// a copy.
const Method methods[4] = {
    {"streamcircle", "CIRCLE.INP", "CIRCLE.OUT", true, "#d62728"},
    {"program", "Circle.Inp", "Circle.out", true, "#1f77b4"},
    {"wrapcircle", "CIRCLE.INP", "CIRCLE.OUT", false, "#2ca02c"},
    {"farcircle", "circle.inp", "circle.out", true, "#ff7f0e"},
};

// On a terminal the line is redrawn in place; elsewhere it is written once and finished when done.
static const bool terminal = isatty(2);

void progress_tick(Progress& progress, double fraction) {
  using namespace std::chrono;
  auto now = steady_clock::now();
  // Work that ends within a second shows nothing, and later calls write at most five times a
  // second, so callers need not limit themselves.
  if (now - progress.start < seconds(1) || now - progress.last_shown < milliseconds(200)) return;
  if (!terminal) {
    if (!progress.shown) fprintf(stderr, "circles: %s...", progress.what.c_str());
  } else if (fraction >= 0) {
    fprintf(stderr, "\rcircles: %s... %3.0f%%", progress.what.c_str(), 100 * fraction);
  } else {
    fprintf(stderr, "\rcircles: %s... %.0f s", progress.what.c_str(), duration<double>(now - progress.start).count());
  }
  progress.shown = true;
  progress.last_shown = now;
}

// Without a line shown there is nothing to finish. The blanks after the time wipe what is left of
// a longer line on a terminal, and clearing shown makes a second call do nothing.
void progress_done(Progress& progress) {
  if (!progress.shown) return;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start).count();
  if (terminal) fprintf(stderr, "\rcircles: %s...", progress.what.c_str());
  fprintf(stderr, " done in %.1f s        \n", elapsed);
  progress.shown = false;
}

std::string default_bin_dir() {
  // this tool is BUILD/tools/circles/circles; the programs are BUILD/NAME/NAME
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "build";
  return self.parent_path().parent_path().parent_path().string();
}

// A file that cannot be opened gives an empty string and found = false, which tells it from an
// empty file.
static std::string slurp(const fs::path& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's own words on one line: standard error, else standard output.
static std::string own_words(const std::string& err, const std::string& out) {
  std::string text = err.find_first_not_of(" \t\r\n") != std::string::npos ? err : out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      // Runs of line ends give one separator: "a\n\nb\n" becomes "a / b / ", and the loop below
      // takes the last one off.
      if (!line.empty() && line.back() != ' ') line += " / ";
    } else if (c != '\r') {
      line += static_cast<unsigned char>(c) < 32 ? '?' : c;
    }
  }
  while (line.size() >= 3 && line.substr(line.size() - 3) == " / ") line.resize(line.size() - 3);
  if (line.size() > 300) line = line.substr(0, 300) + "...";
  return line;
}

MethodRun run_method(const Method& method, const PointSet& points, const std::string& point_text,
                     const std::string& bin_dir, double timeout_seconds) {
  MethodRun run;
  run.method = &method;
  if (method.integer_input && !points.integers) {
    run.status = MethodRun::skipped;
    run.message = "skipped: it reads integers, and the points are not all integers";
    return run;
  }
  if (method.integer_input && !points.fit_int32) {
    run.status = MethodRun::skipped;
    run.message = "skipped: it reads 32-bit integers, and a coordinate lies beyond them";
    return run;
  }
  if (!method.integer_input && !points.within_wrap_range) {
    run.status = MethodRun::skipped;
    run.message = "skipped: a coordinate lies outside its range, strictly between -50000 and 50000";
    return run;
  }
  const fs::path binary = fs::path(bin_dir) / method.name / method.name;
  // Tested before the temporary directory exists, so this return has nothing to remove.
  if (access(binary.c_str(), X_OK) != 0) {
    run.message = "not found: " + binary.string() + " (build it first, or give --bin DIR)";
    return run;
  }

  std::string pattern = (fs::temp_directory_path() / "circles-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    run.message = std::string("cannot make a temporary directory: ") + strerror(errno);
    return run;
  }
  // The captured output goes into root and the program runs in work, which at its start holds
  // nothing but the point file.
  const fs::path root = pattern, work = root / "work";
  fs::create_directory(work);
  {
    std::ofstream out(work / method.point_file, std::ios::binary);
    out.write(point_text.data(), static_cast<std::streamsize>(point_text.size()));
    // This one test also catches a failed open or write, since the stream keeps its error state.
    // The block closes the file before the child starts.
    if (!out.flush()) {
      run.message = "cannot write the point file in " + work.string();
      fs::remove_all(root);
      return run;
    }
  }

  Progress progress{std::string("running ") + method.name};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  // Saved at once, as later calls may change errno before the message is made.
  const int fork_error = errno;
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open((root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit and not exit: the child has a copy of the parent's stdio buffers, and exit could write
    // their contents a second time.
    if (in < 0 || out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(binary.c_str(), method.name, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool stopped = false;
  // A child killed for its time is still waited for here, so that it is reaped and its files are
  // no longer being written when they are read. A limit of 0 or less means none.
  while (child > 0 && waitpid(child, &status, WNOHANG) == 0) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (timeout_seconds > 0 && elapsed > timeout_seconds && !stopped) {
      kill(child, SIGKILL);
      stopped = true;
    }
    progress_tick(progress, -1);
    // Short sleeps at first keep the measured time of a quick program within about a millisecond;
    // after 0.1 s a coarser step costs less processor time.
    std::this_thread::sleep_for(std::chrono::milliseconds(elapsed < 0.1 ? 1 : 20));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress_done(progress);

  bool found;
  const std::string out = slurp(root / "stdout", found), err = slurp(root / "stderr", found);
  // Each slurp overwrites found, so this one must come last: the test below is about the circle
  // file alone.
  std::string circle = slurp(work / method.circle_file, found);
  fs::remove_all(root);

  // The order matters: after a failed fork status is still 0 and would pass for a clean exit, and
  // a child stopped for its time would otherwise be reported as killed by a signal.
  if (child < 0) {
    run.message = std::string("cannot start it: ") + strerror(fork_error);
  } else if (stopped) {
    run.message = "stopped after " + std::to_string(static_cast<long>(timeout_seconds)) + " s without a result";
  } else if (WIFSIGNALED(status)) {
    // The convention of shells: signal 11 gives 139.
    run.exit_status = 128 + WTERMSIG(status);
    run.message = std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
  } else if ((run.exit_status = WEXITSTATUS(status)) != 0) {
    std::string words = own_words(err, out);
    run.message = "exit " + std::to_string(run.exit_status) + (words.empty() ? "" : ": " + words);
  } else if (!found) {
    run.message = std::string("exit 0 but no ") + method.circle_file;
  } else {
    // Just one line end is taken off; anything else after the circle is left for parse_circle_text
    // to judge.
    if (circle.size() >= 2 && circle.substr(circle.size() - 2) == "\r\n") circle.resize(circle.size() - 2);
    run.circle_text = circle;
    if (parse_circle_text(circle, run.circle)) {
      run.status = MethodRun::ok;
    } else {
      run.message = "unreadable " + std::string(method.circle_file) + ": \"" + own_words("", circle) + "\"";
    }
  }
  return run;
}
