// Runs a built program the way a user does: in a fresh directory that holds
// just the given files, with no arguments and no standard input unless given.
#pragma once

#include <string>

#include "circles/runner/runner.h"

// The tests name the runner's types as they are.
using circles::end_process_group;
using circles::Interruption;
using circles::run_isolated;
using circles::RunResult;
using circles::RunSetup;
using circles::ScratchDirectory;

RunResult run_in_dir(const std::string& binary, const RunSetup& setup, int timeout_seconds = 60);

// The common case: one point file.
RunResult run_with_file(const std::string& binary, const std::string& name, const std::string& bytes);
