// farcircle on hard point sets: each run ends with a well-formed circle; its
// farthest-pair heuristic promises no enclosure.
#include "farcircle.h"
#include "stress_check.h"

using namespace farcircle;

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_farcircle(input); }

common::RunOutcome core_on_threads(common::ByteSource& input, const common::RunOptions& options) {
  return run_farcircle(input, options);
}

void expect_well_formed(const std::vector<stress::NamedSet>& sets) {
  stress::expect_circles(core, sets, true, "", false);
  stress::expect_same_on_threads(core_on_threads, sets);
}

TEST(FarcircleStress, LatticeCircles) { expect_well_formed(stress::integer_lattice_circles()); }
TEST(FarcircleStress, NearlyCollinear) { expect_well_formed(stress::integer_nearly_collinear()); }
TEST(FarcircleStress, ThousandsOfNearlyIdenticalPoints) { expect_well_formed(stress::integer_nearly_identical()); }
TEST(FarcircleStress, IntegersOnALargeCircle) { expect_well_formed(stress::integer_large_circle()); }

}  // namespace
