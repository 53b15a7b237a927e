// program on hard point sets: each run ends with a circle that holds every
// point up to what its three decimals explain.
#include "program.h"
#include "stress_check.h"

using namespace program;

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_program(input); }

common::RunOutcome core_on_threads(common::ByteSource& input, const common::RunOptions& options) {
  return run_program(input, options);
}

void expect_enclosing(const std::vector<stress::NamedSet>& sets) {
  stress::expect_circles(core, sets, false, "", true);
  stress::expect_same_on_threads(core_on_threads, sets);
}

TEST(ProgramStress, LatticeCircles) { expect_enclosing(stress::integer_lattice_circles()); }
TEST(ProgramStress, NearlyCollinear) { expect_enclosing(stress::integer_nearly_collinear()); }
TEST(ProgramStress, ThousandsOfNearlyIdenticalPoints) { expect_enclosing(stress::integer_nearly_identical()); }
TEST(ProgramStress, IntegersOnALargeCircle) { expect_enclosing(stress::integer_large_circle()); }

// Where a short side is seen from far away the rounded cosines tie and the
// circle can leave points outside, but never beyond what that rounding allows.
TEST(ProgramStress, EdgeOfTheRoundingWithinItsAllowance) {
  stress::expect_within_allowance(core, stress::edge_point_files({4, 29, (1 << 29) - 1, 0}, 3000), false,
                                  invariants::program_rounding);
}

}  // namespace
