// The body of the whole-core fuzz targets: the input is a point file's bytes;
// the core runs on it as one block and in small pieces, and the result must
// be one well-formed circle line or an error that names an existing line.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "byte_source.h"
#include "invariants.h"
#include "threads.h"

struct CoreRules {
  const char* point_file;
  bool trimmed;                   // farcircle drops trailing zeros
  std::string_view line_end;      // what follows the radius
  invariants::LineRule lines;     // what ends a line of the point file
  std::string_view no_line_what;  // how an error that names no line (out of memory, run time) begins
};

[[noreturn]] inline void report(const std::string& problem, std::string_view bytes) {
  std::fprintf(stderr, "invariant broken: %s\n(input of %zu bytes)\n", problem.c_str(), bytes.size());
  std::abort();
}

// A core on two threads, with chunks of a few bytes (so that their ends
// fall inside tokens and line ends), must give exactly what it gives on one:
// the split changes where the file is parsed, never what it means.
template <typename Core>
void check_threads_agree(Core core, std::string_view bytes, const common::RunOutcome& one_thread) {
  // At most about a hundred chunks, so that a large input costs no more than a small one.
  common::RunOptions options;
  options.threads = 2;
  options.chunk_size = std::max<std::size_t>(1 + bytes.size() % 13, bytes.size() / 100);
  options.parallel_from = 0;
  options.longest_chunk = std::size_t{1} << 16;
  common::MemoryByteSource many(bytes, 1 + bytes.size() % 5);
  if (!invariants::same_outcome(one_thread, core(many, options)))
    report("the result depends on the thread count", bytes);
}

// How far the workers read ahead depends on thread timing, and so does the
// coverage a run reports, which steers the mutations: the counted runs of the
// test command leave the thread check out, so that they stay the same on every
// run; exploration and the replay of the fixtures set FUZZ_THREAD_CHECK.
inline bool thread_check_wanted() {
  static const bool wanted = std::getenv("FUZZ_THREAD_CHECK") != nullptr;
  return wanted;
}

// Returns the circle text of a normal run (empty after an error), already
// checked for form. A core that takes run options, core(source, options), is
// also run on two threads for some inputs when thread_check_wanted().
template <typename Core>
std::string check_core_run(Core core, std::string_view bytes, const CoreRules& rules) {
  std::string problem;
  common::RunOutcome outcome;
  if constexpr (std::is_invocable_v<Core, common::ByteSource&, const common::RunOptions&>) {
    const auto one_thread = [&](common::ByteSource& input) { return core(input, common::RunOptions{}); };
    outcome = invariants::run_both_ways(one_thread, bytes, problem);
    // One input in sixteen by its size, which the mutations vary: starting
    // threads under the sanitizers is slow.
    if (thread_check_wanted() && bytes.size() % 16 == 0) check_threads_agree(core, bytes, outcome);
  } else {
    outcome = invariants::run_both_ways(core, bytes, problem);
  }
  if (!problem.empty()) report(problem, bytes);
  if (outcome.error) {
    if (!outcome.circle_text.empty()) report("an error with a circle text", bytes);
    const common::RunError& error = *outcome.error;
    if (error.line == 0) {
      if (error.what.rfind(rules.no_line_what, 0) != 0) problem = "an error that names no line: " + error.what;
    } else {
      problem = invariants::check_error(error, bytes, rules.lines);
    }
    if (problem.empty() && (error.line != 0 || !error.file.empty()) && error.file != rules.point_file)
      problem = "an error about another file: " + outcome.error->file;
    if (!problem.empty()) report(problem, bytes);
    return "";
  }
  problem = invariants::check_circle_line(outcome.circle_text, rules.trimmed, rules.line_end);
  if (!problem.empty()) report(problem, bytes);
  return outcome.circle_text;
}
