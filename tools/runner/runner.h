// Runs a program the way a user does: in a fresh temporary directory that holds
// just the given files, with its streams and the files it leaves collected.
// The caller's working directory is never changed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RunSetup {
  std::map<std::string, std::string> files;   // name -> exact bytes
  std::map<std::string, std::string> copies;  // name -> a file copied in, not collected afterwards
  std::vector<std::string> dirs;              // names to create as directories
  std::map<std::string, std::string> links;   // name -> symlink target
  std::vector<std::string> args;              // extra arguments (the circle programs ignore them)
  long file_size_limit = -1;                  // bytes (ulimit -f); -1: unchanged
  bool ignore_file_size_signal = false;       // SIGXFSZ ignored: an oversized write fails with EFBIG
  std::string input;                          // standard input; empty: /dev/null
  std::string directory;   // run in this directory, which the caller made and keeps; empty: a fresh one
  bool as_nobody = false;  // drop to the user "nobody" first: a read-only directory binds root too
};

struct RunResult {
  int exit_status = -1;  // exit code; 128 + signal when killed; -1 on timeout (killed at the limit)
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  // every regular file left behind
  bool timed_out = false;                    // stopped after the time limit
  int signal = 0;                            // the signal that ended it, 0 when none
  double seconds = 0;                        // wall time from the start to the end
};

// timeout_seconds <= 0: no limit. `waiting` is called now and then while the child runs.
// Throws std::runtime_error when the directory, its files or the child cannot be made.
RunResult run_isolated(const std::string& binary, const RunSetup& setup, double timeout_seconds,
                       const std::function<void()>& waiting = {});
