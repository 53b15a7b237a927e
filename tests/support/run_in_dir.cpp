/*
 * Both helpers end in run_isolated; run_with_file wraps its bytes in a one-file setup and takes
 * the 60-second default timeout.
 */
#include "run_in_dir.h"

RunResult run_in_dir(const std::string& binary, const RunSetup& setup, int timeout_seconds) {
  return run_isolated(binary, setup, timeout_seconds);
}

RunResult run_with_file(const std::string& binary, const std::string& name, const std::string& bytes) {
  RunSetup setup;
  setup.files[name] = bytes;
  return run_in_dir(binary, setup);
}
