// The body of the whole-core fuzz targets: the input is a point file's bytes;
// the core runs on it as one block and in small pieces, and the result must
// be one well-formed circle line or an error that names an existing line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "invariants.h"

struct CoreRules {
  const char* point_file;
  bool trimmed;                   // farcircle drops trailing zeros
  std::string_view line_end;      // what follows the radius
  invariants::LineRule lines;     // what ends a line of the point file
  bool error_without_line = false;  // a run-time failure may name no line
};

[[noreturn]] inline void report(const std::string& problem, std::string_view bytes) {
  std::fprintf(stderr, "invariant broken: %s\n(input of %zu bytes)\n", problem.c_str(), bytes.size());
  std::abort();
}

// Returns the circle text of a normal run (empty after an error), already checked for form.
template <typename Core>
std::string check_core_run(Core core, std::string_view bytes, const CoreRules& rules) {
  std::string problem;
  const common::RunOutcome outcome = invariants::run_both_ways(core, bytes, problem);
  if (!problem.empty()) report(problem, bytes);
  if (outcome.error) {
    if (!outcome.circle_text.empty()) report("an error with a circle text", bytes);
    problem = invariants::check_error(*outcome.error, bytes, rules.lines);
    if (problem.empty() && outcome.error->line == 0 && !rules.error_without_line)
      problem = "an error that names no line: " + outcome.error->what;
    if (problem.empty() && outcome.error->file != rules.point_file)
      problem = "an error about another file: " + outcome.error->file;
    if (!problem.empty()) report(problem, bytes);
    return "";
  }
  problem = invariants::check_circle_line(outcome.circle_text, rules.trimmed, rules.line_end);
  if (!problem.empty()) report(problem, bytes);
  return outcome.circle_text;
}
