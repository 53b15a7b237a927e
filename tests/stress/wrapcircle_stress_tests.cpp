// wrapcircle on hard point sets: each run ends with a circle that holds every
// point, except on nearly horizontal rows, where the cosines of nearly
// horizontal directions round to exactly 1 and the tie goes to the last point
// in file order: there the bytes are the method's own result and are pinned.
#include "stress_check.h"
#include "wrapcircle.h"

using namespace wrapcircle;

namespace {

common::RunOutcome core(common::ByteSource& input) { return run_wrapcircle(input); }

common::RunOutcome core_on_threads(common::ByteSource& input, const common::RunOptions& options) {
  return run_wrapcircle(input, options);
}

// Each set also on several threads, in small chunks, as on one (where the
// self-check of the hull, points times vertices, lets it).
void expect_enclosing(const stress::Points& points, bool on_threads = true) {
  stress::expect_circle(core, points, false, "\r\n", true);
  if (on_threads) threads_test::expect_same_at_every_thread_count(core_on_threads, stress::point_file(points), {61});
}

TEST(WrapcircleStress, LatticeCircles) {
  for (const std::int64_t r2 : {390625LL, 9765625LL, 4826809LL}) {  // 5^8, 5^10, 13^6
    const auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(r2)));
    const std::int64_t far = 50000 - r - 1;  // the centre as far out as the range allows
    for (const auto& [dx, dy] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {far, far}, {-far, far}, {far, -far}})
      for (const auto& points : stress::orders(stress::lattice_circle_in_angle_order(r2, dx, dy))) {
        SCOPED_TRACE(std::to_string(r2) + " at " + std::to_string(dx) + "," + std::to_string(dy));
        expect_enclosing(points);
      }
  }
}

TEST(WrapcircleStress, NearlyCollinear) {
  stress::Points points;
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) {
    const double x = -40000 + i * 37.123;
    points.emplace_back(stress::fixed(x, 3), stress::fixed(x / 2 + (static_cast<int>(random() % 3) - 1) * 1e-9, 12));
  }
  for (const auto& order : stress::orders(points)) expect_enclosing(order);
}

TEST(WrapcircleStress, ThousandsOfPointsPicometresApart) {
  stress::Points points;
  for (int i = 0; i < 3000; ++i)
    points.emplace_back(stress::fixed(1 + (i % 61) * 1e-12, 14), stress::fixed(2 + (i % 53) * 1e-12, 14));
  for (const auto& order : stress::orders(points)) expect_enclosing(order);
}

TEST(WrapcircleStress, SixDecimalsOnALargeCircle) {
  bool first = true;
  for (const auto& order : stress::orders(stress::on_circle(49999, 2000, 6))) {
    expect_enclosing(order, first);
    first = false;
  }
}

// Rows of points with y rising by `step` over x from -49999 to 49999.
stress::Points nearly_horizontal(double step, int decimals, int count) {
  stress::Points points;
  for (int i = 0; i < count; ++i)
    points.emplace_back(stress::fixed(-49999 + i * (99998.0 / (count - 1)), 6), stress::fixed(i % 7 * step, decimals));
  return points;
}

TEST(WrapcircleStress, NearlyHorizontalRows) {
  const struct {
    const char* name;
    stress::Points points;
    const char* circle;
  } cases[] = {
      {"steps of 1e-15", nearly_horizontal(1e-15, 15, 500), "0.000 0.000 49999.000\r\n"},
      {"steps of 1e-15, reversed", stress::orders(nearly_horizontal(1e-15, 15, 500))[1],
       "-300.595 0.000 49698.405\r\n"},
      {"steps of 1e-6", nearly_horizontal(1e-6, 6, 500), "0.000 0.000 49999.000\r\n"},
      {"steps of 1e-6, shuffled", stress::orders(nearly_horizontal(1e-6, 6, 500))[2], "-300.595 0.000 49698.405\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stress::run_core(core, stress::point_file(c.points)), c.circle);
    threads_test::expect_same_at_every_thread_count(core_on_threads, stress::point_file(c.points), {61});
  }
}

TEST(WrapcircleStress, EdgeOfTheRoundingWithinItsAllowance) {
  stress::expect_within_allowance(core, stress::edge_point_files({-10, 16, 49999, 6}, 2000), true,
                                  invariants::wrapcircle_rounding);
}

}  // namespace
