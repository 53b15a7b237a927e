// Test helpers: load a hull into the solver state and read it back.
#pragma once

#include <utility>
#include <vector>

#include "streamcircle.h"

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

inline std::vector<std::int32_t> test_hull_x(256), test_hull_y(256);

inline void load_hull(const Points& points) {
  hull_x = test_hull_x.data();
  hull_y = test_hull_y.data();
  hull_size = static_cast<std::int32_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    hull_x[i] = points[i].first;
    hull_y[i] = points[i].second;
  }
}

inline Points current_hull() {
  Points points;
  for (std::int32_t i = 0; i < hull_size; ++i) points.emplace_back(hull_x[i], hull_y[i]);
  return points;
}
