#include <gtest/gtest.h>

#include "hull_state.h"

namespace {

struct RepairCase {
  const char* name;
  Points hull;
  std::int32_t k;
  double centre_x;
  double centre_y;
  double radius_sq;
};

TEST(StreamcircleRepairCircle, Cases) {
  const std::vector<RepairCase> cases{
      // equal distances stop the walk; the inner arc's pick gives the circle through three
      {"walk stops on a tie", {{0, 0}, {4, 0}, {2, 1}}, 2, 2, -1.5, 6.25},
      // the walk comes back round to q; nothing lies outside the diameter circle
      {"diameter circle stands", {{0, 0}, {4, 0}, {2, 1}}, 1, 2, 0, 4},
      // a pick in both arcs: the far vertex is not used
      {"picks in both arcs", {{4, -1}, {4, 5}, {-3, 4}, {1, -3}}, 2, 97.0 / 106, 169.0 / 106, 237250.0 / 11236},
      // the far vertex is a local maximum only; the outer arc's later, farther vertex wins
      {"first local maximum", {{3, 2}, {-3, 6}, {-2, -5}, {5, 0}}, 2, -31.0 / 41, 27.0 / 41, 56425.0 / 1681},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamState st = state_with_hull(c.hull);
    repair_circle_literal(st, c.k);
    EXPECT_EQ(st.centre_x, c.centre_x);
    EXPECT_EQ(st.centre_y, c.centre_y);
    EXPECT_NEAR(st.radius_sq, c.radius_sq, 1e-12);
    EXPECT_EQ(current_hull(st), c.hull);  // the repair only reads the hull
  }
}

}  // namespace
