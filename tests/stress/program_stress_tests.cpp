// program on hard point sets: each run ends with a circle that holds every
// point up to what its three decimals explain.
#include "program.h"
#include "stress_check.h"

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_program(input); }

void expect_enclosing(const stress::Points& points) { stress::expect_circle(core, points, false, "", true); }

constexpr std::int64_t edge = (std::int64_t{1} << 30) - 1;  // the largest coordinate supported

TEST(ProgramStress, LatticeCircles) {
  for (const std::int64_t r2 : {390625LL, 9765625LL, 4826809LL}) {  // 5^8, 5^10, 13^6
    const auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(r2)));
    const std::int64_t far = edge - r;
    for (const auto& [dx, dy] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {far, far}, {-far, far}, {far, -far}})
      for (const auto& points : stress::orders(stress::lattice_circle(r2, dx, dy))) {
        SCOPED_TRACE(std::to_string(r2) + " at " + std::to_string(dx) + "," + std::to_string(dy));
        expect_enclosing(points);
      }
  }
}

TEST(ProgramStress, NearlyCollinear) {
  for (const int jitter : {0, 1})
    for (const auto& points : stress::orders(stress::nearly_collinear(-edge, -edge / 2, 1000003, 2000, jitter)))
      expect_enclosing(points);
}

TEST(ProgramStress, ThousandsOfNearlyIdenticalPoints) {
  stress::Points points;
  for (int i = 0; i < 5000; ++i)
    points.emplace_back(std::to_string(edge - i % 2), std::to_string(-edge + i % 3));
  for (const auto& order : stress::orders(points)) expect_enclosing(order);
}

TEST(ProgramStress, IntegersOnALargeCircle) {
  for (const auto& order : stress::orders(stress::on_circle(49999, 3000, 0))) expect_enclosing(order);
}

}  // namespace
