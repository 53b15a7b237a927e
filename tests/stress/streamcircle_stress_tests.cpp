// streamcircle on hard point sets: each run ends with a well-formed circle; its
// streaming heuristic promises no enclosure. Its hull self-checks run throughout.
#include "streamcircle.h"
#include "stress_check.h"

using namespace streamcircle;

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_streamcircle(input); }

common::RunOutcome core_on_threads(common::ByteSource& input, const common::RunOptions& options) {
  return run_streamcircle(input, options);
}

void expect_well_formed(const std::vector<stress::NamedSet>& sets) {
  stress::expect_circles(core, sets, false, "", false);
  stress::expect_same_on_threads(core_on_threads, sets);
}

TEST(StreamcircleStress, LatticeCircles) { expect_well_formed(stress::integer_lattice_circles()); }
TEST(StreamcircleStress, NearlyCollinear) { expect_well_formed(stress::integer_nearly_collinear()); }
TEST(StreamcircleStress, ThousandsOfNearlyIdenticalPoints) { expect_well_formed(stress::integer_nearly_identical()); }
TEST(StreamcircleStress, IntegersOnALargeCircle) { expect_well_formed(stress::integer_large_circle()); }

}  // namespace
