// farcircle on hard point sets: each run ends with a well-formed circle; its
// farthest-pair heuristic promises no enclosure.
#include "farcircle.h"
#include "stress_check.h"

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_farcircle(input); }

void expect_well_formed(const stress::Points& points) { stress::expect_circle(core, points, true, "", false); }

constexpr std::int64_t edge = (std::int64_t{1} << 30) - 1;  // the largest coordinate supported

TEST(FarcircleStress, LatticeCircles) {
  for (const std::int64_t r2 : {390625LL, 9765625LL, 4826809LL}) {  // 5^8, 5^10, 13^6
    const auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(r2)));
    const std::int64_t far = edge - r;
    for (const auto& [dx, dy] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {far, far}, {-far, far}, {far, -far}})
      for (const auto& points : stress::orders(stress::lattice_circle(r2, dx, dy))) {
        SCOPED_TRACE(std::to_string(r2) + " at " + std::to_string(dx) + "," + std::to_string(dy));
        expect_well_formed(points);
      }
  }
}

TEST(FarcircleStress, NearlyCollinear) {
  for (const int jitter : {0, 1})
    for (const auto& points : stress::orders(stress::nearly_collinear(-edge, -edge / 2, 1000003, 2000, jitter)))
      expect_well_formed(points);
}

TEST(FarcircleStress, ThousandsOfNearlyIdenticalPoints) {
  stress::Points points;
  for (int i = 0; i < 5000; ++i)
    points.emplace_back(std::to_string(edge - i % 2), std::to_string(-edge + i % 3));
  for (const auto& order : stress::orders(points)) expect_well_formed(order);
}

TEST(FarcircleStress, IntegersOnALargeCircle) {
  for (const auto& order : stress::orders(stress::on_circle(49999, 3000, 0))) expect_well_formed(order);
}

}  // namespace
