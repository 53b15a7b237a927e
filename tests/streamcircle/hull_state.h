// Test helpers: a solver state holding a given hull, and the hull read back.
#pragma once

#include <utility>
#include <vector>

#include "streamcircle.h"

using namespace streamcircle;

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Room for the hull to grow while a test inserts points.
inline constexpr std::size_t test_capacity = 256;

inline StreamState state_with_hull(const Points& points) {
  StreamState st;
  st.hull_x.reset(new std::int32_t[test_capacity]);
  st.hull_y.reset(new std::int32_t[test_capacity]);
  st.hull_size = static_cast<std::int32_t>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    st.hull_x[i] = points[i].first;
    st.hull_y[i] = points[i].second;
  }
  return st;
}

inline Points current_hull(const StreamState& st) {
  Points points;
  for (std::int32_t i = 0; i < st.hull_size; ++i) points.emplace_back(st.hull_x[i], st.hull_y[i]);
  return points;
}
