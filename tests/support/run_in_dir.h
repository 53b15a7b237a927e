// Runs a built program the way a user does: in a fresh directory that holds
// just the given files, with no arguments and no standard input unless given.
#pragma once

#include <string>

#include "runner.h"

RunResult run_in_dir(const std::string& binary, const RunSetup& setup, int timeout_seconds = 60);

// The common case: one point file.
RunResult run_with_file(const std::string& binary, const std::string& name, const std::string& bytes);
