// The whole program run on a point file given as bytes. Where the file is in
// its plainest form, its points are known here too, and the circle must hold
// them all up to what three decimals explain and what the angle method's
// rounding allows.
#pragma once

#include "core_target.h"
#include "program.h"

// With `threads`, some inputs also run on two threads; the edge target's
// files are plain point sets, whose reading the core target covers.
inline void check_program_run(std::string_view bytes, bool threads) {
  const CoreRules rules{program::PointFileName, false, "", {'\r'}, "not enough memory"};
  const std::string circle =
      threads ? check_core_run([](common::ByteSource& input,
                                  const common::RunOptions& options) { return program::run_program(input, options); },
                               bytes, rules)
              : check_core_run([](common::ByteSource& input) { return program::run_program(input); }, bytes, rules);
  std::vector<invariants::ExactPoint> points;
  if (circle.empty() || !invariants::parse_plain_point_file(bytes, false, points)) return;
  // The bound holds for coordinates below 2^30 in magnitude only.
  const mpz_class limit = (mpz_class(1) << 30) - 1;
  for (const auto& p : points)
    if (abs(p.x.digits) > limit || abs(p.y.digits) > limit) return;
  const std::string problem = invariants::check_enclosure(points, circle, invariants::program_rounding);
  if (!problem.empty()) report(problem, bytes);
}
