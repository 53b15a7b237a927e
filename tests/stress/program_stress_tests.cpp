// program on hard point sets: each run ends with a circle that holds every
// point up to what its three decimals explain.
#include "program.h"
#include "stress_check.h"

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_program(input); }

void expect_enclosing(const std::vector<stress::NamedSet>& sets) {
  stress::expect_circles(core, sets, false, "", true);
}

TEST(ProgramStress, LatticeCircles) { expect_enclosing(stress::integer_lattice_circles()); }
TEST(ProgramStress, NearlyCollinear) { expect_enclosing(stress::integer_nearly_collinear()); }
TEST(ProgramStress, ThousandsOfNearlyIdenticalPoints) { expect_enclosing(stress::integer_nearly_identical()); }
TEST(ProgramStress, IntegersOnALargeCircle) { expect_enclosing(stress::integer_large_circle()); }

}  // namespace
