// Running the programs: each in a scratch directory of its own with the point file it reads,
// its circle read back; `circles run`; the progress line; the end on a signal.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "circles/report/report.h"
#include "circles/runner/runner.h"

namespace circles {

// ---- progress on standard error, when it is a terminal, for steps that take more than a second ----

struct Progress {
  std::string what;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_shown{};
  bool shown = false;
};
void progress_tick(Progress& progress, double fraction);  // fraction < 0: unknown
void progress_done(Progress& progress);
// For the steps below this layer, which are told how far they came by a ProgressTick.
inline ProgressTick ticks_of(Progress& progress) {
  return [&progress](double fraction) { progress_tick(progress, fraction); };
}
// Ends an unfinished progress line with a line end, and shows no progress after it.
void end_progress_line();

// ---- the programs ----

// Where a program is: with --bin DIR, DIR/NAME/NAME (a build tree) or DIR/NAME (an installed
// PREFIX/libexec/circles); else in PREFIX/libexec/circles once this tool is installed in
// PREFIX/bin, or BUILD/NAME/NAME when this tool is BUILD/circles/circles. The first that
// exists, else the one to name in the message.
std::string program_path(const Method& method, const std::string& bin_dir);
// point_path: the points as point_file_text writes them, copied in as the program's point file.
// The program's process group and scratch directory are registered with `interruption`.
MethodRun run_method(const Method& method, const PointSet& points, const std::string& point_path,
                     const std::string& program, double timeout_seconds, Interruption* interruption);
// circles run [--bin DIR] NAME [DIR], from the arguments after "run": becomes the program,
// started in DIR. Returns only when it does not: 0 after --help, 125 for a wrong command line
// or a DIR it cannot enter, 126 when the program cannot be started, 127 when it is not there.
int run_command(int argc, char** argv);

// ---- the end on a signal ----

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

}  // namespace circles
