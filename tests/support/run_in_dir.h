// Runs a built program the way a user does: in a fresh directory that holds
// just the given files, with no arguments and no standard input.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RunSetup {
  std::map<std::string, std::string> files;  // name -> exact bytes
  std::vector<std::string> dirs;             // names to create as directories
  std::map<std::string, std::string> links;  // name -> symlink target
  std::vector<std::string> args;             // extra arguments (programs ignore them)
  long file_size_limit = -1;                 // bytes (ulimit -f); -1: unchanged
  bool ignore_file_size_signal = false;      // SIGXFSZ ignored: an oversized write fails with EFBIG
};

struct RunResult {
  int exit_status = -1;  // exit code; 128 + signal when killed; -1 on timeout
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  // every regular file left behind
};

RunResult run_in_dir(const std::string& binary, const RunSetup& setup, int timeout_seconds = 60);

// The common case: one point file.
RunResult run_with_file(const std::string& binary, const std::string& name, const std::string& bytes);
